// SPDX-License-Identifier: MIT
#include "detection/shared/boundary_clustering.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaly::detection {
namespace {

using Times = std::vector<double>;

TEST(ClusterBoundariesTest, JoinsCloseSilencesAndDropsLongOnes) {
  struct Case {
    const char* what;
    Times points;  // 0.0 first, the end of the recording last, as both passes build them
    Times expected;
  };
  const Case cases[] = {
      {"span 0.8 s gives its middle", {0, 100.0, 100.4, 100.8, 1000}, {100.4}},
      {"span 3.0 s gives nothing", {0, 100, 101, 102, 103, 1000}, {}},
      {"exactly 1.0 s apart joins", {0, 100, 101, 1000}, {100.5}},
      {"1.2 s apart stays separate", {0, 100, 101.2, 1000}, {100, 101.2}},
      {"span exactly 2.0 s still counts", {0, 100, 101, 102, 1000}, {101}},
      {"a cluster running into the end yields nothing", {0, 500, 999.5, 1000}, {500}},
      {"the leading 0.0 never stands alone", {0, 10, 1000}, {10}},
      {"the leading 0.0 can open a cluster", {0, 0.4, 50, 1000}, {0.2, 50}},
      {"duplicates form a cluster of no span", {0, 70, 70, 1000}, {70}},
      {"no gaps at all", {0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ClusterBoundaries(c.points), c.expected);
  }
}

TEST(ClusterBoundariesTest, ATooLongClusterIsForgottenBeforeTheNextOne) {
  // The 3 s silence at 100 s is dropped; the short one at 200 s still forms.
  EXPECT_EQ(ClusterBoundaries({0, 100, 101, 102, 103, 200, 200.5, 1000}), (Times{200.25}));
}

TEST(DensityFilterTest, KeepsSparseBoundariesAndTheEdgesOfDenseRuns) {
  struct Case {
    const char* what;
    Times list;
    Times expected;
  };
  const Case cases[] = {
      {"three or fewer give nothing", {100, 200, 300}, {}},
      {"inner entries with both neighbours within 5 s go", {100, 103, 106, 109}, {100, 109}},
      {"an early first entry is kept", {25, 200, 300, 400}, {25, 200, 300, 400}},
      {"a late first entry far from the next goes", {40, 200, 300, 400}, {200, 300, 400}},
      {"a late first entry near the next stays", {40, 100, 300, 400}, {40, 100, 300, 400}},
      {"a neighbour exactly 5 s away is close", {100, 105, 110, 200}, {100, 110, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DensityFilter(c.list), c.expected);
  }
}

}  // namespace
}  // namespace tessaly::detection
