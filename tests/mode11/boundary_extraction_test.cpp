// SPDX-License-Identifier: MIT
#include "detection/mode11/boundary_extraction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::mode11 {
namespace {

using Times = std::vector<double>;

// Quiet frames every 0.02 s from `first` for `frames` frames.
Times QuietRun(double first, int frames) {
  Times times;
  for (int k = 0; k < frames; ++k) times.push_back(first + k * 0.02);
  return times;
}

Times Concat(std::initializer_list<Times> parts) {
  Times all;
  for (const Times& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(Mode11RecordingSeconds, TruncatesFramesToWholeSeconds) {
  struct Case {
    std::int64_t frames;
    std::int64_t seconds;
  };
  for (const Case c :
       {Case{0, 0}, Case{49, 0}, Case{50, 1}, Case{549, 10}, Case{550, 11}, Case{180000, 3600}}) {
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(RecordingSeconds(c.frames, 0.02), c.seconds);
  }
}

TEST(Mode11IsolationFilter, DropsInnerEntriesWithoutANeighbourWithin121Seconds) {
  EXPECT_EQ(IsolationFilter({0.0, 300.0, 500.0, 2000.0}), (Times{0.0, 2000.0}));
  EXPECT_EQ(IsolationFilter({0.0, 300.0, 350.0, 1000.0, 2000.0}),
            (Times{0.0, 300.0, 350.0, 2000.0}));
  // 121 s exactly is too far; just under it is near enough.
  EXPECT_EQ(IsolationFilter({0.0, 500.0, 621.0, 2000.0}), (Times{0.0, 2000.0}));
  EXPECT_EQ(IsolationFilter({0.0, 500.0, 620.5, 2000.0}), (Times{0.0, 500.0, 620.5, 2000.0}));
  EXPECT_EQ(IsolationFilter({0.0, 120.0, 2000.0}), (Times{0.0, 120.0, 2000.0}));
}

struct ExtractionCase {
  std::string name;
  Times eventTimes;
  std::int64_t secondCount;
  Times boundaries;
  bool dense;  // denseBoundaries afterwards, starting from the opposite of `untouched`
};

TEST(Mode11BoundaryExtraction, ExamplesFedDirectly) {
  const Times run = QuietRun(100.0, 21);  // 100.00 .. 100.40
  const double runMiddle = (run.front() + run.back()) * 0.5;
  const std::vector<ExtractionCase> cases = {
      {"a single event gives nothing", {500.0}, 2000, {}, false},
      {"a short quiet run yields its middle",
       Concat({run, {150.0, 200.0}}),
       2000,
       {0.0, runMiddle, 150.0, 200.0, 2000.0},
       false},
      {"a quiet run over 2 s yields nothing",
       Concat({QuietRun(100.0, 111), {150.0, 200.0}}),
       2000,
       {0.0, 150.0, 200.0, 2000.0},
       false},
      {"events 1.0 s apart join", {300.0, 301.0, 350.0}, 2000, {0.0, 300.5, 350.0, 2000.0}, false},
      {"events 1.2 s apart stay apart",
       {300.0, 301.2, 350.0},
       2000,
       {0.0, 300.0, 301.2, 350.0, 2000.0},
       false},
      {"a silence running into the end yields nothing",
       {300.0, 350.0, 1999.2, 1999.6},
       2000,
       {0.0, 300.0, 350.0, 2000.0},
       false},
      {"two isolated clusters are dropped", {300.0, 500.0}, 2000, {}, false},
      {"an isolated third cluster is dropped",
       {300.0, 350.0, 1000.0},
       2000,
       {0.0, 300.0, 350.0, 2000.0},
       false},
      {"dense runs are thinned",
       {100.0, 103.0, 106.0, 109.0},
       2000,
       {0.0, 100.0, 109.0, 2000.0},
       false},
      {"a largest gap of exactly 600 s is dense",
       {600.0, 605.0},
       1200,
       {0.0, 600.0, 605.0, 1200.0},
       true},
      {"a largest gap of 600.5 s is not", {600.5, 605.0}, 1200, {0.0, 600.5, 605.0, 1200.0}, false},
  };
  for (const ExtractionCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool before : {false, true}) {
      bool dense = before;
      EXPECT_EQ(ExtractBoundaries(c.eventTimes, c.secondCount, dense), c.boundaries);
      // Only a list of more than two entries decides the flag.
      EXPECT_EQ(dense, c.boundaries.size() > 2 ? c.dense : before);
    }
  }
}

TEST(Mode11BoundaryExtraction, TenSecondRecordingIsAHitWithJustItsMarks) {
  for (const bool before : {false, true}) {
    bool dense = before;
    // Clusters at 3 and 6 s survive isolation but not the density filter.
    EXPECT_EQ(ExtractBoundaries({3.0, 6.0}, 10, dense), (Times{0.0, 10.0}));
    EXPECT_EQ(dense, before);
  }
}

}  // namespace
}  // namespace tessaly::mode11
