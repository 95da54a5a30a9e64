// SPDX-License-Identifier: MIT
#include "detection/mode11/finish_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::mode11 {
namespace {

ResultRecord Piece(double start, double end, std::int32_t pieces = 1) {
  return {start, end, end - start, 5, pieces};
}

TEST(Mode11RhythmRatio, CountsGapsUpTo62AndHitsAbove13) {
  struct Case {
    std::string name;
    std::vector<double> boundaries;
    double ratio;
  };
  const std::vector<Case> cases = {
      {"no list", {}, 0.0},
      {"one entry", {0.0}, 0.0},
      {"spot gaps hit, a long gap is not counted",
       {0.0, 20.0, 50.0, 200.0, 230.0},
       3.0 / (3.0 + 1e-8)},
      {"13 s is counted but no hit", {0.0, 13.0}, 0.0},
      {"just above 13 s hits", {0.0, 13.5}, 1.0 / (1.0 + 1e-8)},
      {"62 s is a hit", {0.0, 62.0}, 1.0 / (1.0 + 1e-8)},
      {"above 62 s is not counted", {0.0, 62.5, 70.0}, 0.0},
      {"0.2 s is not counted", {0.0, 0.2, 20.2}, 1.0 / (1.0 + 1e-8)},
      {"half the counted gaps hit", {0.0, 5.0, 25.0}, 1.0 / (2.0 + 1e-8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RhythmRatio(c.boundaries), c.ratio);
  }
}

TEST(Mode11ChooseCandidate, FirstNonZeroTotalSetsTheBar) {
  struct Case {
    std::string name;
    std::vector<double> totals;
    std::optional<std::size_t> chosen;
  };
  const std::vector<Case> cases = {
      {"no candidate", {}, std::nullopt},
      {"a lone positive total", {0.3}, 0},
      {"a lone zero total", {0.0}, std::nullopt},
      {"a lone negative total", {-0.3}, std::nullopt},
      {"all negative: the first non-zero wins", {-0.5, -0.8}, 0},
      {"the later of two negatives can win", {-0.8, -0.75}, 1},
      {"a zero total beats the bar of the first non-zero", {0.0, -0.5, -0.8}, 0},
      {"two zero totals: nothing", {0.0, 0.0}, std::nullopt},
      {"the best wins", {0.2, 1.5, 0.7}, 1},
      {"of equal best totals the earliest wins", {0.2, 1.5, 1.5}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < c.totals.size(); ++i) {
      candidates.push_back({{}, {}, c.totals[i], static_cast<std::int32_t>(i), 0.0});
    }
    EXPECT_EQ(ChooseCandidate(candidates), c.chosen);
  }
}

// One lone silence event per boundary of a break: spots of `spot` seconds
// from `first`, `spots` of them.
std::vector<SilenceEvent> Break(std::int32_t id, double first, int spots, double spot = 30.0) {
  std::vector<SilenceEvent> events;
  for (int k = 0; k <= spots; ++k) events.push_back({first + k * spot, id});
  return events;
}

std::vector<SilenceEvent> Concat(std::initializer_list<std::vector<SilenceEvent>> parts) {
  std::vector<SilenceEvent> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<ProfileEntry> Profiles(std::initializer_list<std::int32_t> ids) {
  std::vector<ProfileEntry> profiles;
  for (const std::int32_t id : ids) profiles.push_back({id, 0.8, 1.0, 1.0});
  return profiles;
}

// 180025 frames of 20 ms: 3600 whole seconds.
constexpr std::int64_t kHourOfFrames = 180025;

// A break of 16 spots of 30 s from 1200 s scores 480 / 3600, enough to count
// toward the stop limit; one of 10 spots scores 300 / 3600, too little.
const ResultList kStrongProgramme = {Piece(0, 1200), Piece(1680, 3600)};
const ResultList kStrongCommercial = {Piece(1200, 1680, 16)};

TEST(Mode11FinishPass, NoEventsGiveEmptyResults) {
  ScanState scan;
  scan.useChannelCues = true;
  AnalysisResults results{{Piece(0, 10)}, {Piece(10, 20)}, 4};
  RunFinishPass({}, kHourOfFrames, Profiles({0, 1, 2}), {}, scan, results);
  EXPECT_TRUE(results.programme.empty());
  EXPECT_TRUE(results.commercial.empty());
  EXPECT_EQ(results.chosenProfile, -1);
  EXPECT_FALSE(scan.useChannelCues);
  EXPECT_EQ(scan.profileIndex, 0);
}

struct ScanCase {
  std::string name;
  std::vector<SilenceEvent> events;
  std::vector<ProfileEntry> profiles;
  FinishSettings settings;
  std::int32_t chosenProfile;
  ScanState scanAfter;
};

TEST(Mode11FinishPass, ProfileScanAndStopRules) {
  FinishSettings lowLimit;
  lowLimit.segmentLengthLimit = 10.0;
  FinishSettings class16;
  class16.lengthClass = 16;
  const auto dense = [](std::int32_t id) { return Break(id, 400.0, 4); };
  const std::vector<ScanCase> cases = {
      {"three strong candidates end the scan",
       Concat({Break(0, 1200, 16), Break(1, 1200, 16), Break(2, 1200, 16), Break(3, 1200, 16),
               Break(4, 1200, 16)}),
       Profiles({0, 1, 2, 3, 4}),
       {},
       0,
       {20, 3, 3, false, false}},
      {"weak candidates run until the profiles are exhausted",
       Concat({Break(0, 1200, 10), Break(1, 1200, 10), Break(2, 1200, 10), Break(3, 1200, 10),
               Break(4, 1200, 10)}),
       Profiles({0, 1, 2, 3, 4}),
       {},
       0,
       {5, 5, 8, false, false}},
      {"a profile without a hit is skipped and a weak one raises the limit",
       Concat({{{700.0, 0}},
               Break(1, 1200, 10),
               Break(2, 1200, 16),
               Break(3, 1200, 16),
               Break(4, 1200, 16)}),
       Profiles({0, 1, 2, 3, 4}),
       {},
       2,
       {20, 4, 4, false, false}},
      {"position k is tried with the events whose id is k",
       Concat({{{700.0, 1}}, Break(0, 1200, 16)}),
       Profiles({1, 0, 7}),
       {},
       0,
       {3, 1, 3, false, false}},
      {"a zero score makes a zero total whatever the rhythm",
       Break(0, 1000, 1),
       Profiles({0}),
       lowLimit,
       -1,
       {1, 0, 4, false, false}},
      {"a lone negative candidate is not chosen",
       dense(0),
       Profiles({0}),
       class16,
       -1,
       {1, 0, 4, false, true}},
      {"of two negative candidates the first is chosen",
       Concat({dense(0), dense(1)}),
       Profiles({0, 1}),
       class16,
       0,
       {2, 0, 5, false, true}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScanState scan;
    AnalysisResults results;
    const std::int64_t frames = c.settings.lengthClass == 16 ? 50000 : kHourOfFrames;
    RunFinishPass(c.events, frames, c.profiles, c.settings, scan, results);
    EXPECT_EQ(results.chosenProfile, c.chosenProfile);
    if (c.chosenProfile == -1) {
      EXPECT_TRUE(results.programme.empty());
      EXPECT_TRUE(results.commercial.empty());
    }
    EXPECT_EQ(scan.profileIndex, c.scanAfter.profileIndex);
    EXPECT_EQ(scan.positiveScoreCount, c.scanAfter.positiveScoreCount);
    EXPECT_EQ(scan.candidateLimit, c.scanAfter.candidateLimit);
    EXPECT_EQ(scan.denseBoundaries, c.scanAfter.denseBoundaries);
  }
}

TEST(Mode11FinishPass, ChosenCandidateBecomesTheResultAndTheScanDoesNotRestart) {
  const std::vector<SilenceEvent> events = Concat({{{700.0, 0}}, Break(1, 1200, 16)});
  ScanState scan;
  AnalysisResults results;
  RunFinishPass(events, kHourOfFrames, Profiles({0, 1}), {}, scan, results);
  EXPECT_EQ(results.chosenProfile, 1);
  EXPECT_EQ(results.programme, kStrongProgramme);
  EXPECT_EQ(results.commercial, kStrongCommercial);

  // The scan state belongs to the caller: handed back unchanged, the profiles
  // are used up and nothing is found.
  RunFinishPass(events, kHourOfFrames, Profiles({0, 1}), {}, scan, results);
  EXPECT_EQ(results.chosenProfile, -1);
  EXPECT_TRUE(results.programme.empty());
  EXPECT_TRUE(results.commercial.empty());

  ScanState fresh;
  RunFinishPass(events, kHourOfFrames, Profiles({0, 1}), {}, fresh, results);
  EXPECT_EQ(results.chosenProfile, 1);
  EXPECT_EQ(results.commercial, kStrongCommercial);
}

}  // namespace
}  // namespace tessaly::mode11
