// SPDX-License-Identifier: MIT
#include "tools/remux/cut_plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tessaly::cut::remux {

void PrintTo(const TimeSpan& span, std::ostream* out) {
  *out << '[' << span.start << ", " << span.end << ')';
}

namespace {

// A 100 s recording with a keyframe every 2 s, starting at 0.
KeyframeIndex EveryTwoSeconds() {
  KeyframeIndex index;
  index.hasVideo = true;
  for (int second = 0; second < 100; second += 2) {
    index.keyframes.push_back(second);
  }
  index.endSeconds = 100.0;
  return index;
}

struct PlanCase {
  std::string name;
  std::vector<TimeSpan> programme;
  bool lastRunsToTheEnd;
  std::vector<TimeSpan> kept;
  bool keptRunsToTheEnd;
};

std::vector<TimeSpan> KeptOf(const CutPlan& plan) {
  std::vector<TimeSpan> kept;
  for (const KeptPart& part : plan.parts) {
    kept.push_back(part.kept);
  }
  return kept;
}

TEST(CutPlanTest, EachCutMovesOntoAKeyframeOnTheProgrammesSide) {
  const std::vector<PlanCase> cases = {
      {"a break in the middle: the start keeps its beginning, the end runs on",
       {{0.0, 40.3}, {61.5, 99.0}},
       true,
       {{0.0, 40.0}, {62.0, 100.0}},
       true},
      {"cuts already on keyframes stay",
       {{0.0, 40.0}, {60.0, 99.0}},
       true,
       {{0.0, 40.0}, {60.0, 100.0}},
       true},
      {"a recording that starts in a break keeps from the first keyframe after it",
       {{21.1, 99.0}},
       true,
       {{22.0, 100.0}},
       true},
      {"a programme that a break follows ends at the keyframe before it",
       {{0.0, 50.9}},
       false,
       {{0.0, 50.0}},
       false},
      {"a programme shorter than a keyframe interval between breaks is dropped",
       {{0.0, 20.5}, {30.2, 31.9}, {50.1, 99.0}},
       true,
       {{0.0, 20.0}, {52.0, 100.0}},
       true},
      {"segments in any order; times beyond the file are held to it",
       {{61.5, 99.0}, {-3.0, 40.3}},
       true,
       {{0.0, 40.0}, {62.0, 100.0}},
       true},
      {"parts that touch once moved are kept as one",
       {{0.0, 40.0}, {40.0, 99.0}},
       true,
       {{0.0, 100.0}},
       true},
  };
  for (const PlanCase& c : cases) {
    const CutPlan plan = PlanCuts(c.programme, c.lastRunsToTheEnd, EveryTwoSeconds());
    EXPECT_EQ(KeptOf(plan), c.kept) << c.name;
    EXPECT_EQ(plan.lastRunsToTheEnd, c.keptRunsToTheEnd) << c.name;
  }
}

TEST(CutPlanTest, NoFrameOfABreakIsKept) {
  // Keyframes at uneven times, as a broadcaster's encoder places them.
  KeyframeIndex index;
  index.hasVideo = true;
  index.keyframes = {0.0, 0.48, 3.1, 7.9, 8.0, 12.6, 19.2, 24.0};
  index.endSeconds = 30.0;
  const std::vector<TimeSpan> programme = {{0.0, 5.0}, {7.5, 20.0}, {21.0, 29.0}};
  const CutPlan plan = PlanCuts(programme, true, index);
  EXPECT_EQ(KeptOf(plan), (std::vector<TimeSpan>{{0.0, 3.1}, {7.9, 19.2}, {24.0, 30.0}}));
  for (std::size_t i = 0; i + 1 < plan.parts.size(); ++i) {
    EXPECT_GE(plan.parts[i].kept.start, plan.parts[i].found.start);
    EXPECT_LE(plan.parts[i].kept.end, plan.parts[i].found.end);
  }
}

TEST(CutPlanTest, WithoutVideoTheSegmentsAreCutWhereTheyAre) {
  KeyframeIndex sound;
  sound.endSeconds = 100.0;
  const CutPlan plan = PlanCuts({{0.0, 40.3}, {61.5, 99.0}}, true, sound);
  EXPECT_EQ(KeptOf(plan), (std::vector<TimeSpan>{{0.0, 40.3}, {61.5, 100.0}}));
}

TEST(CutPlanTest, NothingToKeepWhenNoSegmentSpansAKeyframe) {
  KeyframeIndex index;
  index.hasVideo = true;
  index.keyframes = {0.0, 50.0};
  index.endSeconds = 100.0;
  EXPECT_TRUE(PlanCuts({{10.0, 40.0}}, false, index).parts.empty());
  EXPECT_TRUE(PlanCuts({}, true, index).parts.empty());
}

}  // namespace
}  // namespace tessaly::cut::remux
