// SPDX-License-Identifier: MIT
#include "tools/verification/break_decision.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/verification/recording_verifier.h"

namespace tessaly::verification {
namespace {

ItemEdge GapEdge(double t, double seconds, double depthDb, double floorBelowDb,
                 SoundChange change) {
  ItemEdge edge;
  edge.time = t;
  edge.gapSeconds = seconds;
  edge.depthDb = depthDb;
  edge.floorBelowDb = floorBelowDb;
  edge.change = change;
  return edge;
}

// A clear playout gap: 100 ms of digital silence between two productions
// that sound nothing alike.
ItemEdge ClearGap(double t) {
  return GapEdge(t, 0.1, 60.0, 80.0, {4.0, 8.0, 10.0, 1.0});
}

// A speaker's pause over the same room tone.
ItemEdge Pause(double t) {
  return GapEdge(t, 0.01, 18.0, 22.0, {0.5, 0.3, 0.2, 6.0});
}

std::vector<ItemEdge> Edges(std::initializer_list<double> clear, double pausesEvery,
                            double duration) {
  std::vector<ItemEdge> edges;
  for (double t = pausesEvery; pausesEvery > 0 && t < duration; t += pausesEvery) {
    edges.push_back(Pause(t));
  }
  for (const double t : clear) {
    edges.push_back(ClearGap(t));
  }
  std::sort(edges.begin(), edges.end(),
            [](const ItemEdge& a, const ItemEdge& b) { return a.time < b.time; });
  return edges;
}

std::vector<TimeSpan> Spans(const std::vector<DecidedBreak>& breaks) {
  std::vector<TimeSpan> spans;
  for (const DecidedBreak& b : breaks) {
    spans.push_back(b.span);
  }
  return spans;
}

// A 20 min recording of talk (a pause every 3.7 s) with one break of six
// spots from 600 to 735 s.
const std::vector<ItemEdge> kTalkWithABreak = Edges({600, 630, 645, 665, 675, 705, 735}, 3.7, 1200);

TEST(BreakDecision, ARunOfClearGapsIsABreakWithOrWithoutTheFilter) {
  for (const std::vector<TimeSpan>& filter :
       {std::vector<TimeSpan>{}, std::vector<TimeSpan>{{598.2, 737.5}},
        std::vector<TimeSpan>{{620.0, 700.0}}}) {
    DecisionInputs inputs{kTalkWithABreak, filter, {}, 1200, {}};
    EXPECT_EQ(Spans(DecideBreaks(inputs, DecisionWeights{}, CueSet{})),
              (std::vector<TimeSpan>{{600, 735}}))
        << filter.size();
  }
}

TEST(BreakDecision, TheRhythmRaisesConfidenceButNeverGates) {
  // Items of odd lengths (promos, trailers) still make a break, here with
  // the sound of compressed productions.
  std::vector<double> sound(900, 0.0);
  std::fill(sound.begin() + 300, sound.begin() + 411, 0.05);
  DecisionInputs inputs{
      Edges({300, 327.3, 340.1, 377.7, 384.9, 411.2}, 4.1, 900), {}, sound, 900, {}};
  EXPECT_EQ(Spans(DecideBreaks(inputs, DecisionWeights{}, CueSet{})),
            (std::vector<TimeSpan>{{300, 411.2}}));
  CueSet withoutRhythm;
  withoutRhythm.SwitchOff(Cue::kRhythm);
  std::vector<double> spots(1200, 0.0);
  std::fill(spots.begin() + 600, spots.begin() + 735, 0.05);
  inputs = {kTalkWithABreak, {}, spots, 1200, {}};
  EXPECT_EQ(Spans(DecideBreaks(inputs, DecisionWeights{}, withoutRhythm)),
            (std::vector<TimeSpan>{{600, 735}}));
}

TEST(BreakDecision, PausesAloneMakeNoBreakAndAFilterSegmentGoesOnlyOnEvidenceOfProgramme) {
  DecisionInputs inputs{Edges({}, 3.7, 1200), {}, {}, 1200, {}};
  EXPECT_TRUE(DecideBreaks(inputs, DecisionWeights{}, CueSet{}).empty());
  // The filter took a stretch without a single edge for a break: nothing
  // else speaks for or against it, so it stands.
  inputs = {Edges({}, 0.0, 1200), {{400, 560}}, std::vector<double>(1200, 0.0), 1200, {}};
  EXPECT_EQ(Spans(DecideBreaks(inputs, DecisionWeights{}, CueSet{})),
            (std::vector<TimeSpan>{{400, 560}}));
  // Its sound is the programme's: it goes.
  inputs.secondScores.assign(1200, -0.2);
  EXPECT_TRUE(DecideBreaks(inputs, DecisionWeights{}, CueSet{}).empty());
}

TEST(BreakDecision, ABreakCutByTheRecordingsStartOrEndRunsToIt) {
  // The recording starts 12 s into a spot and ends 8 s into one.
  DecisionInputs inputs{Edges({12, 42, 57, 77, 430, 460, 475, 505}, 3.7, 513), {}, {}, 513, {}};
  EXPECT_EQ(Spans(DecideBreaks(inputs, DecisionWeights{}, CueSet{})),
            (std::vector<TimeSpan>{{0, 77}, {430, 513}}));
}

TEST(BreakDecision, EdgeScoresFollowWhatIsMeasured) {
  const DecisionWeights weights;
  const CueSet all;
  EXPECT_GT(EdgeScore(ClearGap(1), weights, all), 0.0);
  EXPECT_LT(EdgeScore(Pause(1), weights, all), 0.0);
  ItemEdge cut;
  cut.cut = true;
  cut.change = {2.0, 8.0, 10.0, 1.0};
  ItemEdge slightCut = cut;
  slightCut.change = {0.5, 1.0, 0.0, 3.0};
  EXPECT_GT(EdgeScore(cut, weights, all), EdgeScore(slightCut, weights, all));
  // A cue switched off scores its edges as impossible.
  CueSet noGaps;
  noGaps.SwitchOff(Cue::kGaps);
  EXPECT_LT(EdgeScore(ClearGap(1), weights, noGaps), -1e300);
  EXPECT_GT(EdgeScore(cut, weights, noGaps), -1e300);
  CueSet noCuts;
  noCuts.SwitchOff(Cue::kCuts);
  EXPECT_LT(EdgeScore(cut, weights, noCuts), -1e300);
}

}  // namespace
}  // namespace tessaly::verification
