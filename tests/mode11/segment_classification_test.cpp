// SPDX-License-Identifier: MIT
#include "detection/mode11/segment_classification.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::mode11 {
namespace {

ResultRecord Piece(double start, double end) {
  return {start, end, end - start, 5, 1};
}

TEST(Mode11SegmentClassification, SortsSegmentsByLength) {
  struct Case {
    std::string name;
    std::vector<double> boundaries;
    std::int64_t secondCount;
    double limit;
    ResultList programme;
    ResultList commercial;
  };
  const std::vector<Case> cases = {
      {"116 s is programme, exactly 115 s commercial",
       {0.0, 300.0, 416.0, 531.0, 2000.0},
       2000,
       115.0,
       {Piece(0, 300), Piece(300, 416), Piece(531, 2000)},
       {Piece(416, 531)}},
      {"a break of two spots",
       {0.0, 300.0, 330.0, 360.0, 2000.0},
       2000,
       115.0,
       {Piece(0, 300), Piece(360, 2000)},
       {Piece(300, 330), Piece(330, 360)}},
      {"the limit in force decides",
       {0.0, 300.0, 330.0, 360.0, 2000.0},
       2000,
       20.0,
       {Piece(0, 300), Piece(300, 330), Piece(330, 360), Piece(360, 2000)},
       {}},
      {"only the marks: one programme segment however short",
       {0.0, 10.0},
       10,
       115.0,
       {Piece(0, 10)},
       {}},
      {"no boundaries at all", {}, 40, 115.0, {Piece(0, 40)}, {}},
      {"a boundary after the counted seconds: the last segment runs backwards, its length the "
       "distance",
       {0.0, 300.0, 330.0, 2000.4, 2000.0},
       2000,
       115.0,
       {Piece(0, 300), Piece(330, 2000.4)},
       {Piece(300, 330), {2000.4, 2000.0, 2000.4 - 2000.0, 5, 1}}},
      {"everything short is commercial",
       {0.0, 50.0, 100.0, 150.0},
       150,
       115.0,
       {},
       {Piece(0, 50), Piece(50, 100), Piece(100, 150)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultList programme = {Piece(1, 2)};  // stale content is replaced
    ResultList commercial = {Piece(3, 4)};
    ClassifySegments(c.boundaries, c.secondCount, c.limit, programme, commercial);
    EXPECT_EQ(programme, c.programme);
    EXPECT_EQ(commercial, c.commercial);
  }
}

}  // namespace
}  // namespace tessaly::mode11
