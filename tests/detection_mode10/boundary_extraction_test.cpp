// SPDX-License-Identifier: MIT
#include "detection/mode10/boundary_extraction.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/channel_state.h"

namespace tessaly::mode10 {
namespace {

using Times = std::vector<double>;

ResultRecord Segment(double start, double end, std::int32_t state) {
  return {start, end, end - start, state, 1};
}

TEST(BoundaryExtractionTest, EventsBecomeBoundaries) {
  struct Case {
    const char* what;
    Times events;
    std::int64_t secondCount;
    Times expected;
  };
  const Case cases[] = {
      {"spans of 0.8 s give their middle", {100.0, 100.4, 100.8}, 1000, {100.4}},
      {"a 3.0 s silence gives nothing", {100.0, 101.0, 102.0, 103.0}, 1000, {}},
      {"1.0 s apart join", {100.0, 101.0}, 1000, {100.5}},
      {"1.2 s apart stay separate, then two or three boundaries filter to none",
       {100.0, 101.2},
       1000,
       {}},
      {"a single event yields nothing", {100.0}, 1000, {}},
      {"a silence running into the end yields nothing", {300.0, 999.2, 999.6}, 1000, {300.0}},
      {"events in any order", {160.0, 100.0, 190.0, 130.0}, 1000, {100.0, 130.0, 160.0, 190.0}},
      {"dense runs thin out", {100.0, 103.0, 106.0, 109.0}, 1000, {100.0, 109.0}},
      {"an early lone first boundary goes",
       {40.0, 200.0, 230.0, 260.0},
       1000,
       {200.0, 230.0, 260.0}},
      {"a first boundary before 30 s stays",
       {25.0, 200.0, 230.0, 260.0},
       1000,
       {25.0, 200.0, 230.0, 260.0}},
  };
  const ResultList noSegments;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Times rhythm{-1.0};
    const Times boundaries =
        ExtractBoundaries(c.events, {noSegments, false, false, c.secondCount}, rhythm);
    EXPECT_EQ(boundaries, c.expected);
  }
}

TEST(BoundaryExtractionTest, RhythmBoundariesAreSetOnlyWhenTwoClustersForm) {
  const ResultList noSegments;
  const BoundaryInputs inputs{noSegments, false, false, 1000};
  Times rhythm{-1.0};
  EXPECT_EQ(ExtractBoundaries({100.0, 100.4}, inputs, rhythm), Times{(100.0 + 100.4) * 0.5});
  EXPECT_EQ(rhythm, Times{-1.0}) << "one cluster leaves the list alone";

  EXPECT_TRUE(ExtractBoundaries({100.0, 200.0}, inputs, rhythm).empty());
  EXPECT_TRUE(rhythm.empty()) << "two clusters set it to the (empty) filtered list";

  EXPECT_EQ(ExtractBoundaries({100.0, 130.0, 160.0, 190.0}, inputs, rhythm),
            (Times{100.0, 130.0, 160.0, 190.0}));
  EXPECT_EQ(rhythm, (Times{100.0, 130.0, 160.0, 190.0}));
}

TEST(BoundaryExtractionTest, VariantSelectsTheRhythmButNotForTheRhythmList) {
  const ResultList noSegments;
  // 112 is 12 s from 100 and 18.5 s from 130.5: no partner on the rhythm.
  const Times events{100.0, 112.0, 130.5, 145.0, 400.0, 415.0};
  Times rhythm;
  const Times selected = ExtractBoundaries(events, {noSegments, false, true, 1000}, rhythm);
  EXPECT_EQ(selected, (Times{100.0, 130.5, 145.0, 400.0, 415.0}));
  EXPECT_EQ(rhythm, (Times{100.0, 112.0, 130.5, 145.0, 400.0, 415.0}));
}

TEST(RhythmSelectionTest, KeepsBoundariesWithAPartnerOnTheFifteenSecondGrid) {
  struct Case {
    Times list;
    Times expected;
  };
  const Case cases[] = {
      {{100.0, 130.5}, {100.0, 130.5}},         // 30 whole seconds
      {{100.0, 112.0}, {}},                     // 12
      {{100.0, 110.9}, {}},                     // 10 is too close, though 10 % 15 != 0 anyway
      {{100.0, 114.0}, {100.0, 114.0}},         // 14
      {{100.0, 116.9}, {100.0, 116.9}},         // 16
      {{100.0, 117.0}, {}},                     // 17
      {{100.0, 219.5}, {100.0, 219.5}},         // 119, still within reach
      {{100.0, 220.0}, {}},                     // 120 is out of reach
      {{100.0, 112.0, 145.0}, {100.0, 145.0}},  // 112 has no partner
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RhythmSelection(c.list), c.expected);
  }
}

TEST(ChannelEdgePointsTest, EdgesOfStereoAgainstLongNonStereo) {
  struct Case {
    const char* what;
    ResultList segments;
    Times expected;
  };
  const Case cases[] = {
      {"stereo then long mono", {Segment(0, 500, kStereo), Segment(500, 700, kMono)}, {500}},
      {"long mono then stereo", {Segment(0, 200, kMono), Segment(200, 900, kStereo)}, {200}},
      {"mono of exactly 120 s counts not",
       {Segment(0, 500, kStereo), Segment(500, 620, kMono)},
       {}},
      {"stereo between long uncorrelated and long mono",
       {Segment(0, 200, kUncorrelated), Segment(200, 400, kStereo), Segment(400, 600, kMono)},
       {200, 400}},
      {"two stereo neighbours give nothing",
       {Segment(0, 200, kStereo), Segment(220, 400, kStereo)},
       {}},
      {"a shared edge is added once",
       {Segment(0, 300, kMono), Segment(300, 300, kStereo), Segment(300, 600, kMono),
        Segment(600, 900, kStereo)},
       {300, 600}},
      {"a single segment gives nothing", {Segment(0, 500, kStereo)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChannelEdgePoints(c.segments), c.expected);
  }
}

TEST(BoundaryExtractionTest, ChannelEdgesJoinTheEventsOnlyWithCues) {
  const ResultList segments{Segment(0, 600, kStereo), Segment(600, 900, kMono),
                            Segment(900, 1000, kStereo)};
  const Times events{100.0, 130.0, 160.0};
  Times rhythm;
  EXPECT_EQ(ExtractBoundaries(events, {segments, true, false, 1000}, rhythm),
            (Times{100.0, 130.0, 160.0, 600.0, 900.0}));
  EXPECT_TRUE(ExtractBoundaries(events, {segments, false, false, 1000}, rhythm).empty());
  EXPECT_TRUE(ExtractBoundaries({100.0}, {segments, true, false, 1000}, rhythm).empty())
      << "a single event yields no boundary whatever the cues add";
}

}  // namespace
}  // namespace tessaly::mode10
