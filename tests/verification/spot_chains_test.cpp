#include "verification/spot_chains.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaly::verification {
namespace {

std::vector<SilenceGap> GapsAt(std::initializer_list<double> centres) {
  std::vector<SilenceGap> gaps;
  for (const double c : centres) {
    gaps.push_back({c - 0.2, c + 0.2});
  }
  return gaps;
}

// Gaps at `centres`, all of one silence of `levelDb`.
std::vector<SilenceGap> GapsOf(float levelDb, std::initializer_list<double> centres) {
  std::vector<SilenceGap> gaps = GapsAt(centres);
  for (SilenceGap& gap : gaps) {
    gap.openingDb = gap.closingDb = levelDb;
  }
  return gaps;
}

std::vector<SilenceGap> Joined(std::vector<SilenceGap> a, const std::vector<SilenceGap>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end(),
            [](const SilenceGap& x, const SilenceGap& y) { return x.start < y.start; });
  return a;
}

TEST(SpotChains, KindsOfSilence) {
  const SpotRhythm rhythm;
  struct Case {
    float a;
    float b;
    bool alike;
  };
  for (const Case c : {Case{-55, -55, true}, Case{-55, -56.4f, true}, Case{-55, -56.6f, false},
                       Case{-53, -55, false}, Case{-200, -95, true}, Case{-200, -70, false},
                       Case{-89, -200, false}}) {
    EXPECT_EQ(AlikeSilence(c.a, c.b, rhythm), c.alike) << c.a << " " << c.b;
    EXPECT_EQ(AlikeSilence(c.b, c.a, rhythm), c.alike) << c.b << " " << c.a;
  }
}

TEST(SpotChains, ARunKeepsToOneKindOfSilence) {
  // Spots between gaps at -55 dBFS; a programme pause over room tone at
  // -60 dBFS happens to follow a spot's length after the last of them.
  const auto gaps = Joined(GapsOf(-55, {100, 130.1, 150.2}), GapsOf(-60, {170.3, 178.6}));
  const auto chains = FindSpotChains(gaps, SpotRhythm{}, 2);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_DOUBLE_EQ(chains[0].end, 150.2);
  EXPECT_EQ(chains[0].spots, 2);
  EXPECT_EQ(chains[0].firstGap, 0u);
  EXPECT_EQ(chains[0].lastGap, 2u);
  EXPECT_FLOAT_EQ(chains[0].silenceDb, -55);
  // With the kind of silence not looked at, the pause extends the run.
  SpotRhythm anySilence;
  anySilence.sameSilence = false;
  const auto any = FindSpotChains(gaps, anySilence, 2);
  ASSERT_EQ(any.size(), 1u);
  EXPECT_DOUBLE_EQ(any[0].end, 170.3);
}

TEST(SpotChains, ABreakWhoseLastGapRunsIntoRoomToneEndsThere) {
  // The break's silence runs on into the programme's room tone: the last
  // gap begins at -55 and ends at -60. Room-tone pauses go on at spot
  // spacings; they are a run of their own kind, not part of the break.
  auto gaps = Joined(GapsOf(-55, {100, 130.1, 150.2, 170.3}), GapsOf(-60, {180.4, 195.5}));
  gaps[3].closingDb = -60;
  const auto chains = FindSpotChains(gaps, SpotRhythm{}, 2);
  ASSERT_EQ(chains.size(), 2u);
  EXPECT_DOUBLE_EQ(chains[0].start, 100.0);
  EXPECT_DOUBLE_EQ(chains[0].end, 170.3);
  EXPECT_EQ(chains[0].spots, 3);
  EXPECT_FLOAT_EQ(chains[0].silenceDb, -55);
  EXPECT_DOUBLE_EQ(chains[1].start, 170.3);
  EXPECT_FLOAT_EQ(chains[1].silenceDb, -60);
}

TEST(SpotChains, AnIdentIsOpenedByTheBreaksSilence) {
  const SpotRhythm rhythm;
  // A talk programme pausing every few seconds over its bed at -50 dBFS,
  // then an ident opened by the break's digital silence at 100, spots to
  // 150.2 and a closing ident to 155.2; the programme's pauses go on 1.5 s
  // later. Those pauses are another kind of silence: the idents stand.
  const auto programme = GapsOf(-50, {90, 93.5, 97.0, 98.5, 156.7, 160.0, 163.1});
  const auto chains =
      FindSpotChains(Joined(programme, GapsAt({100, 104.5, 134.6, 150.2, 155.2})), rhythm, 2);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_DOUBLE_EQ(chains[0].start, 100.0);
  EXPECT_DOUBLE_EQ(chains[0].end, 155.2);
  EXPECT_EQ(chains[0].spots, 2);
  // Where the pieces next to the spots begin and end on the programme's
  // pauses they are programme, however long.
  const auto noIdents = FindSpotChains(
      Joined(GapsOf(-50, {98.5, 90, 155.2, 160.0}), GapsAt({104.5, 134.6, 150.2})), rhythm, 2);
  ASSERT_EQ(noIdents.size(), 1u);
  EXPECT_DOUBLE_EQ(noIdents[0].start, 104.5);
  EXPECT_DOUBLE_EQ(noIdents[0].end, 150.2);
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
