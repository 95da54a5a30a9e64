// SPDX-License-Identifier: MIT
#include "detection/mode10/finish_pass.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "analyzer/profiles.h"
#include "detection/mode10/channel_states.h"
#include "records/channel_state.h"

namespace tessaly::mode10 {
namespace {

using States = std::vector<std::int32_t>;
using Times = std::vector<double>;

TEST(RhythmRatioTest, CountsGapsOnTheFifteenSecondGrid) {
  struct Case {
    Times boundaries;
    double expected;
  };
  const Case cases[] = {
      {{}, 0.0},
      {{100}, 0.0},
      {{100, 115}, 1.0 / (1.0 + 1e-8)},
      {{100, 101}, 0.0},           // 1 s is not counted
      {{100, 162}, 0.0},           // 62 s is counted, 62 % 15 = 2 is no hit
      {{100, 162.5}, 0.0 / 1e-8},  // beyond 62 s: not counted
      {{100, 130, 131.5, 200, 214.2},
       3.0 / (3.0 + 1e-8)},  // 30, 1.5 and 14.2 hit; 68.5 not counted
      {{100, 120, 150}, 1.0 / (2.0 + 1e-8)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RhythmRatio(c.boundaries), c.expected) << testing::PrintToString(c.boundaries);
  }
}

TEST(ChooseCandidateTest, HighestPositiveTotalEarliestFirst) {
  struct Case {
    std::vector<double> totals;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {{}, std::nullopt}, {{0.0, -1.0}, std::nullopt}, {{1.0, 2.0, 2.0}, 1},
      {{3.0, 1.0}, 0},    {{0.0, 1e-12}, 1},
  };
  for (const auto& c : cases) {
    std::vector<Candidate> candidates;
    for (double total : c.totals) candidates.push_back({{}, {}, total, 0, 0.0});
    EXPECT_EQ(ChooseCandidate(candidates), c.expected) << testing::PrintToString(c.totals);
  }
}

// Silence events for one profile, one event per boundary time.
void AddEvents(std::vector<SilenceEvent>& events, std::int32_t profile, const Times& times) {
  for (double t : times) events.push_back({t, profile});
}

// A break of three 30-second spots at 200..290 s of a 1000-second recording.
const Times kThreeSpots{200, 230, 260, 290};
const Times kFourSpots{200, 230, 260, 290, 320};

struct PassOutcome {
  ScanState scan;
  AnalysisResults results;
};

PassOutcome RunPass(const std::vector<SilenceEvent>& events, double peakBlockLevel,
                    ScanState scan = {}, States states = {}) {
  PassOutcome outcome{scan, {}};
  outcome.results.programme = {{1, 2, 1, 5, 1}};  // stale lists must be replaced
  outcome.results.chosenProfile = 7;
  RunFinishPass(states, 1000, events, peakBlockLevel, BuiltInMode10Profiles(), {}, outcome.scan,
                outcome.results);
  return outcome;
}

TEST(FinishPassTest, ChoosesTheBestCandidateOfTheScan) {
  std::vector<SilenceEvent> events;
  for (std::int32_t profile = 0; profile < 9; ++profile) AddEvents(events, profile, kThreeSpots);
  const PassOutcome outcome = RunPass(events, 1e9);

  EXPECT_EQ(outcome.results.chosenProfile, 0) << "equal totals: the earliest wins";
  EXPECT_EQ(outcome.results.programme, (ResultList{{0, 200, 200, 5, 1}, {290, 1000, 710, 5, 1}}));
  EXPECT_EQ(outcome.results.commercial, (ResultList{{200, 290, 90, 5, 1}}));
  EXPECT_EQ(outcome.scan.positiveScoreCount, 3);
  EXPECT_EQ(outcome.scan.profileIndex, 20) << "stopped after the third positive candidate";
}

TEST(FinishPassTest, AHigherTotalWinsAndSkippedProfilesKeepTheirIndex) {
  std::vector<SilenceEvent> events;
  AddEvents(events, 0, {500});            // a single event: no boundary
  AddEvents(events, 1, {200, 300, 400});  // three boundaries filter to none
  AddEvents(events, 2, kThreeSpots);
  AddEvents(events, 3, kFourSpots);
  AddEvents(events, 4, kThreeSpots);
  const PassOutcome outcome = RunPass(events, 1e9);
  EXPECT_EQ(outcome.results.chosenProfile, 3);
  EXPECT_EQ(outcome.results.commercial, (ResultList{{200, 320, 120, 5, 1}}));
  EXPECT_EQ(outcome.scan.profileIndex, 20);
}

TEST(FinishPassTest, StopsWhenTheProfilesGetTooLenientForTheRecording) {
  std::vector<SilenceEvent> events;
  for (std::int32_t profile = 0; profile < 9; ++profile) {
    AddEvents(events, profile, profile == 1 ? kFourSpots : kThreeSpots);
  }
  struct Case {
    double peakBlockLevel;
    std::int32_t expectedCandidates;  // all of them score positively here
    std::int32_t expectedChoice;
  };
  // Ceilings of profiles 0, 1, 2 are 20, 50, 100: the scan ends after the
  // profile whose ceiling times ten reaches the peak.
  const Case cases[] = {{200.0, 1, 0}, {150.0, 1, 0}, {200.5, 2, 1}, {500.0, 2, 1}, {1e9, 3, 1}};
  for (const auto& c : cases) {
    const PassOutcome outcome = RunPass(events, c.peakBlockLevel);
    EXPECT_EQ(outcome.scan.positiveScoreCount, c.expectedCandidates) << c.peakBlockLevel;
    EXPECT_EQ(outcome.results.chosenProfile, c.expectedChoice) << c.peakBlockLevel;
    EXPECT_EQ(outcome.scan.profileIndex, 20) << c.peakBlockLevel;
  }
}

TEST(FinishPassTest, NothingChosenWithoutAPositiveTotal) {
  std::vector<SilenceEvent> events;
  // Two isolated 14.5-second pieces: commercial length, but each shorter than
  // 15 s, so scoring hands them back and the score is 0 despite the rhythm.
  for (std::int32_t profile = 0; profile < 9; ++profile) {
    AddEvents(events, profile, {100, 114.5, 300, 314.5});
  }
  const PassOutcome outcome = RunPass(events, 1e9);
  EXPECT_EQ(outcome.results.chosenProfile, -1);
  EXPECT_TRUE(outcome.results.programme.empty());
  EXPECT_TRUE(outcome.results.commercial.empty());
  EXPECT_EQ(outcome.scan.positiveScoreCount, 0);
  EXPECT_EQ(outcome.scan.profileIndex, 9) << "ran out of profiles";

  const PassOutcome silent = RunPass({}, 1e9);
  EXPECT_EQ(silent.results.chosenProfile, -1);
  EXPECT_TRUE(silent.results.programme.empty());
  EXPECT_EQ(silent.scan.profileIndex, 9);
}

TEST(FinishPassTest, AFinishedScanTriesNoProfileAgain) {
  std::vector<SilenceEvent> events;
  AddEvents(events, 0, kThreeSpots);
  const PassOutcome first = RunPass(events, 100.0);
  ASSERT_EQ(first.results.chosenProfile, 0);
  const PassOutcome second = RunPass(events, 100.0, first.scan);
  EXPECT_EQ(second.results.chosenProfile, -1);
  EXPECT_TRUE(second.results.commercial.empty());
  EXPECT_EQ(second.scan.positiveScoreCount, 1);
}

TEST(FinishPassTest, PreparesTheChannelStates) {
  struct Case {
    int stereoSeconds;
    bool cuesBefore;
    bool expectedCues;
  };
  // 1000 seconds: the stereo part, then mono; the mono part is always over a quarter.
  const Case cases[] = {{51, false, true}, {50, false, false}, {50, true, true}};
  for (const auto& c : cases) {
    States states(static_cast<std::size_t>(c.stereoSeconds), kStereo);
    states.resize(1000, kMono);
    ScanState scan;
    scan.useChannelCues = c.cuesBefore;
    AnalysisResults results;
    RunFinishPass(states, 1000, {}, 1e9, BuiltInMode10Profiles(), {}, scan, results);
    EXPECT_EQ(scan.useChannelCues, c.expectedCues) << c.stereoSeconds;
    ASSERT_EQ(states.size(), 1001u);
    EXPECT_EQ(states.back(), kChannelStateEndMarker);
  }
}

}  // namespace
}  // namespace tessaly::mode10
