#include "verification/spot_chains.h"

#include <gtest/gtest.h>

namespace tessaly::verification {
namespace {

std::vector<SilenceGap> GapsAt(std::initializer_list<double> centres) {
  std::vector<SilenceGap> gaps;
  for (const double c : centres) {
    gaps.push_back({c - 0.2, c + 0.2});
  }
  return gaps;
}

TEST(SpotChains, SpotLengths) {
  const SpotRhythm rhythm;
  struct Case {
    double seconds;
    bool spot;
  };
  for (const Case c : {Case{10.0, true}, Case{8.4, false}, Case{8.6, true}, Case{31.4, true},
                       Case{37.5, false}, Case{61.5, true}, Case{62.0, false}, Case{5.0, false}}) {
    EXPECT_EQ(IsSpotLength(c.seconds, rhythm), c.spot) << c.seconds;
  }
}

TEST(SpotChains, RunsOfSpotSpacingsWithIdentsOnlyAtTheEnds) {
  const SpotRhythm rhythm;
  // Programme pause at 0, ident 100-104.5, spots to 170.3, ident to 175, then
  // programme with a pause 77 s later.
  const auto chains =
      FindSpotChains(GapsAt({0, 100, 104.5, 134.9, 150.2, 170.3, 175.0, 252.0}), rhythm, 2);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_DOUBLE_EQ(chains[0].start, 100.0);
  EXPECT_DOUBLE_EQ(chains[0].end, 175.0);
  EXPECT_EQ(chains[0].spots, 3);
}

TEST(SpotChains, AnIdentNextToFurtherPausesIsProgramme) {
  const SpotRhythm rhythm;
  // After the last spot (at 150.2) a 5 s piece, then more gaps every few
  // seconds: a programme's pauses, not an ident.
  const auto chains = FindSpotChains(GapsAt({100, 130.1, 150.2, 155.2, 159.0, 164.5}), rhythm, 2);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_DOUBLE_EQ(chains[0].start, 100.0);
  EXPECT_DOUBLE_EQ(chains[0].end, 150.2);
  // The same piece with the programme running on for 20 s is an ident.
  const auto ident = FindSpotChains(GapsAt({100, 130.1, 150.2, 155.2, 175.0}), rhythm, 2);
  ASSERT_EQ(ident.size(), 1u);
  EXPECT_DOUBLE_EQ(ident[0].end, 155.2);
}

TEST(SpotChains, TooFewSpotsOrAnIdentInTheMiddleSplitTheRun) {
  const SpotRhythm rhythm;
  EXPECT_TRUE(FindSpotChains(GapsAt({0, 30.1}), rhythm, 2).empty());
  // An ident between spots is not part of the rhythm: two runs of one spot.
  EXPECT_TRUE(FindSpotChains(GapsAt({0, 20, 25, 45}), rhythm, 2).empty());
  const auto two = FindSpotChains(GapsAt({0, 20, 40, 90, 105, 120}), rhythm, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_DOUBLE_EQ(two[0].end, 40.0);
  EXPECT_DOUBLE_EQ(two[1].start, 90.0);
  EXPECT_EQ(FindSpotChains(GapsAt({0, 20, 40, 90, 105, 120}), rhythm, 3).size(), 0u);
}

}  // namespace
}  // namespace tessaly::verification
