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
    DecisionInputs inputs{kTalkWithABreak, {filter}, {}, 1200, {}};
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

TEST(BreakDecision, PausesAloneMakeNoBreak) {
  DecisionInputs inputs{Edges({}, 3.7, 1200), {}, {}, 1200, {}};
  EXPECT_TRUE(DecideBreaks(inputs, DecisionWeights{}, CueSet{}).empty());
}

// A playout gap between productions that sound much alike: about as
// likely an item's end as not.
ItemEdge FaintGap(double t) {
  return GapEdge(t, 0.1, 60.0, 80.0, {2.4, 0.0, 0.0, 0.0});
}

// The filter took 400 to 520 s, a stretch with three faint gaps in it, for a
// break. Its segment makes a break there likelier, and the sound decides:
// where nothing else speaks for a break (a film's scene, a room-tone pause)
// the segment goes; a little evidence of spots keeps it, though the same
// evidence without the filter's segment is not enough.
TEST(BreakDecision, AFilterSegmentIsAPriorThatTheSoundConfirmsOrRefutes) {
  const std::vector<ItemEdge> edges = {FaintGap(400), FaintGap(440), FaintGap(480), FaintGap(520)};
  const double faint = EdgeScore(edges[0], DecisionWeights{}, CueSet{});
  ASSERT_GT(faint, -0.5);
  ASSERT_LT(faint, 0.0);
  struct Case {
    const char* sound;
    double perSecond;  // the seconds' log-odds of a break inside the segment
    bool withFilter;
    std::vector<TimeSpan> expected;
  };
  const std::vector<Case> cases = {
      {"neither spots nor programme", 0.0, true, {}},
      {"a little like spots", 0.03, true, {{400, 520}}},
      {"a little like spots, no filter", 0.03, false, {}},
      {"much like spots, no filter", 0.1, false, {{400, 520}}},
      {"programme", -0.2, true, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> sound(1200, 0.0);
    std::fill(sound.begin() + 400, sound.begin() + 520, c.perSecond);
    const std::vector<TimeSpan> filter =
        c.withFilter ? std::vector<TimeSpan>{{400, 520}} : std::vector<TimeSpan>{};
    const DecisionInputs inputs{edges, {filter}, sound, 1200, {}};
    EXPECT_EQ(Spans(DecideBreaks(inputs, DecisionWeights{}, CueSet{})), c.expected) << c.sound;
  }
}

// The same faint stretch with the filter run in both modes. A break that
// both modes found needs as little evidence as one a single mode run alone
// found; one that only one of two modes found needs more, whichever mode it
// was, but less than a break neither found.
TEST(BreakDecision, TheFilterInBothModesWeighsABreakByHowManyModesFoundIt) {
  const std::vector<ItemEdge> edges = {FaintGap(400), FaintGap(440), FaintGap(480), FaintGap(520)};
  const std::vector<TimeSpan> found = {{400, 520}};
  const std::vector<TimeSpan> missed;
  struct Case {
    const char* findings;
    double perSecond;  // the seconds' log-odds of a break inside the stretch
    std::vector<std::vector<TimeSpan>> modes;
    std::vector<TimeSpan> expected;
  };
  const std::vector<Case> cases = {
      {"both modes, a little like spots", 0.03, {found, found}, {{400, 520}}},
      {"the first mode alone, a little like spots", 0.03, {found, missed}, {}},
      {"the first mode alone, more like spots", 0.05, {found, missed}, {{400, 520}}},
      {"the second mode alone, more like spots", 0.05, {missed, found}, {{400, 520}}},
      {"neither mode, more like spots", 0.05, {missed, missed}, {}},
      {"one mode run, which missed it, more like spots", 0.05, {missed}, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> sound(1200, 0.0);
    std::fill(sound.begin() + 400, sound.begin() + 520, c.perSecond);
    const DecisionInputs inputs{edges, c.modes, sound, 1200, {}};
    EXPECT_EQ(Spans(DecideBreaks(inputs, DecisionWeights{}, CueSet{})), c.expected) << c.findings;
  }
  // Two modes that agree weigh as one, whatever the sound.
  for (const double perSecond : {0.0, 0.02, 0.04, 0.06, 0.08, -0.2}) {
    std::vector<double> sound(1200, 0.0);
    std::fill(sound.begin() + 400, sound.begin() + 520, perSecond);
    const DecisionInputs one{edges, {found}, sound, 1200, {}};
    const DecisionInputs both{edges, {found, found}, sound, 1200, {}};
    EXPECT_EQ(Spans(DecideBreaks(one, DecisionWeights{}, CueSet{})),
              Spans(DecideBreaks(both, DecisionWeights{}, CueSet{})))
        << perSecond;
  }
}

// The same faint stretch (400 to 520 s, somewhat like spots) beside the
// filter's segments. One that ends where the stretch begins, as a film's
// scene the filter took for a break ends on a faint gap, found its break
// elsewhere and is no prior for one at 400 s; one that reaches into the
// first item is.
TEST(BreakDecision, OnlyAFilterSegmentReachingIntoTheFirstItemIsItsPrior) {
  const std::vector<ItemEdge> edges = {FaintGap(400), FaintGap(440), FaintGap(480), FaintGap(520)};
  std::vector<double> sound(1200, 0.0);
  std::fill(sound.begin() + 400, sound.begin() + 520, 0.05);
  struct Case {
    const char* filter;
    std::vector<TimeSpan> segments;
    std::vector<TimeSpan> expected;
  };
  const std::vector<Case> cases = {
      {"ends 0.5 s into the stretch", {{300, 400.5}}, {}},
      {"none", {}, {}},
      {"ends 10 s into the stretch", {{300, 410}}, {{400, 520}}},
      {"covers the stretch", {{401, 518}}, {{400, 520}}},
  };
  for (const Case& c : cases) {
    const DecisionInputs inputs{edges, {c.segments}, sound, 1200, {}};
    EXPECT_EQ(Spans(DecideBreaks(inputs, DecisionWeights{}, CueSet{})), c.expected) << c.filter;
  }
}

// More than any item's length without an edge to end one is programme,
// however the sound and the filter's segment speak for a break there.
TEST(BreakDecision, AStretchLongerThanAnyItemIsProgrammeWhateverTheFilterFound) {
  std::vector<double> sound(1200, 0.0);
  std::fill(sound.begin() + 400, sound.begin() + 560, 0.05);
  const DecisionInputs inputs{Edges({}, 0.0, 1200), {{{400, 560}}}, sound, 1200, {}};
  EXPECT_TRUE(DecideBreaks(inputs, DecisionWeights{}, CueSet{}).empty());
  // Split by clear edges into items, the same stretch is a break.
  const DecisionInputs items{
      Edges({400, 450, 500, 560}, 0.0, 1200), {{{400, 560}}}, sound, 1200, {}};
  EXPECT_EQ(Spans(DecideBreaks(items, DecisionWeights{}, CueSet{})),
            (std::vector<TimeSpan>{{400, 560}}));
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
