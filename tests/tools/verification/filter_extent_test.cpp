// SPDX-License-Identifier: MIT
#include "tools/verification/filter_extent.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaly::verification {
namespace {

// Seconds' scores: `programme` everywhere, `inside` over [from, to).
std::vector<double> Scores(std::size_t seconds, double programme, std::size_t from, std::size_t to,
                           double inside) {
  std::vector<double> scores(seconds, programme);
  for (std::size_t s = from; s < to; ++s) {
    scores[s] = inside;
  }
  return scores;
}

TEST(FilterExtent, KeepsTheLeftOutPartsThatSoundUnlikeTheRecordingsProgramme) {
  const ExtentRules rules;
  const std::vector<TimeSpan> filter = {{100.0, 200.0}};
  struct Case {
    const char* what;
    std::vector<TimeSpan> segments;
    std::vector<TimeSpan> decided;
    std::vector<double> scores;
    std::vector<TimeSpan> kept;
  };
  const Case cases[] = {
      // Both below zero, as on a channel whose breaks are levelled like its
      // programme: the part still stands out from this programme.
      {"dropped, unlike the programme",
       filter,
       {},
       Scores(300, -0.5, 100, 200, -0.2),
       {{100.0, 200.0}}},
      {"dropped, like the programme", filter, {}, Scores(300, -0.5, 100, 200, -0.4), {}},
      {"shrunk, the rest unlike the programme",
       filter,
       {{100.0, 150.0}},
       Scores(300, -0.5, 100, 200, -0.2),
       {{150.0, 200.0}}},
      {"shrunk, only the decided part unlike the programme",
       filter,
       {{100.0, 150.0}},
       Scores(300, -0.5, 100, 150, 0.5),
       {}},
      {"kept whole", filter, {{90.0, 210.0}}, Scores(300, -0.5, 100, 200, -0.2), {}},
      {"a sliver left over", filter, {{100.0, 199.5}}, Scores(300, -0.5, 100, 200, 0.5), {}},
      // Nothing outside the filter's segment to measure the programme by.
      {"the filter marks all", {{0.0, 300.0}}, {}, Scores(300, -0.5, 0, 300, -0.2), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartsToKeep(c.segments, c.decided, c.scores, rules), c.kept) << c.what;
  }
  EXPECT_TRUE(PartsToKeep(filter, {}, {}, rules).empty()) << "no seconds";
}

}  // namespace
}  // namespace tessaly::verification
