// SPDX-License-Identifier: MIT
#include "tools/verification/block_digest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "tools/verification/item_gaps.h"

namespace tessaly::verification {
namespace {

struct Stretch {
  double from, to;  // seconds
  float levelDb;
};

// Programme whose level wanders by a few dB each 10 ms around `levelDb`,
// with stretches at other levels (gaps, quiet scenes).
std::vector<BlockEvidence> Recording(double seconds, float levelDb, std::vector<Stretch> others) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> wander(-4.0f, 4.0f);
  std::vector<BlockEvidence> blocks(static_cast<std::size_t>(seconds * 100 + 0.5));
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const double t = static_cast<double>(i) / 100.0;
    float db = levelDb;
    for (const Stretch& s : others) {
      if (t >= s.from - 1e-9 && t < s.to - 1e-9) {
        db = s.levelDb;
      }
    }
    db += db > -190.0f ? wander(random) : 0.0f;
    blocks[i] = BlockEvidence::FromDb(db, db - 10.0, db - 15.0);
  }
  return blocks;
}

void ExpectSameGaps(const std::vector<ItemGap>& got, const std::vector<ItemGap>& want,
                    const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].start, want[i].start) << what << " gap " << i;
    EXPECT_EQ(got[i].end, want[i].end) << what << " gap " << i;
    EXPECT_EQ(got[i].floorDb, want[i].floorDb) << what << " gap " << i;
    EXPECT_EQ(got[i].depthDb, want[i].depthDb) << what << " gap " << i;
  }
}

std::size_t KeptBlocks(const QuietBlocks& quiet) {
  std::size_t kept = 0;
  for (const QuietStretch& stretch : quiet.stretches) {
    kept += stretch.levels.size();
  }
  return kept;
}

// The gap search finds the same gaps, to the bit, in what the digest keeps
// as in every block: whatever the floors, with quiet scenes whose own dips
// are judged against the scene's floor, gaps against the recording's ends,
// and recordings shorter than the digest looks ahead.
TEST(BlockDigest, KeepsEveryBlockTheGapSearchReads) {
  const struct {
    const char* name;
    std::vector<BlockEvidence> blocks;
  } cases[] = {
      {"gaps of every floor", Recording(300.0, -20.0f,
                                        {{40.0, 40.3, -200.0f},
                                         {80.0, 80.05, -97.0f},
                                         {120.0, 120.5, -89.0f},
                                         {160.0, 160.2, -60.0f},
                                         {200.0, 200.04, -50.0f},
                                         {250.0, 251.5, -70.0f}})},
      {"a quiet scene with dips of its own", Recording(300.0, -18.0f,
                                                       {{100.0, 160.0, -48.0f},
                                                        {120.0, 120.3, -75.0f},
                                                        {140.0, 140.2, -200.0f},
                                                        {200.0, 200.3, -90.0f}})},
      {"gaps at both ends",
       Recording(240.0, -22.0f,
                 {{0.0, 0.4, -200.0f}, {60.0, 60.3, -200.0f}, {239.7, 240.0, -200.0f}})},
      {"shorter than the look ahead",
       Recording(12.0, -23.0f, {{5.0, 5.3, -200.0f}, {8.0, 8.1, -80.0f}})},
  };
  for (const auto& c : cases) {
    const BlockSummary summary = Summarise(c.blocks);
    EXPECT_EQ(summary.quiet.count, c.blocks.size()) << c.name;
    EXPECT_LT(KeptBlocks(summary.quiet), c.blocks.size()) << c.name;
    EXPECT_EQ(summary.loudnessDb, GatedLoudnessDb(c.blocks)) << c.name;
    ExpectSameGaps(FindItemGaps(summary.quiet, summary.loudnessDb, GapRules{}),
                   FindItemGaps(c.blocks, summary.loudnessDb, GapRules{}), c.name);
  }
}

// A loud recording costs only its gaps' surroundings: five gaps in twenty
// minutes keep about 2,000 of 120,000 blocks.
TEST(BlockDigest, KeepsOnlyTheSurroundingsOfQuietBlocks) {
  const auto blocks = Recording(1200.0, -20.0f,
                                {{100.0, 100.3, -200.0f},
                                 {300.0, 300.3, -200.0f},
                                 {500.0, 500.2, -90.0f},
                                 {700.0, 700.3, -200.0f},
                                 {900.0, 900.3, -70.0f}});
  const BlockSummary summary = Summarise(blocks);
  EXPECT_LE(KeptBlocks(summary.quiet), 5u * (401u + 30u));
  EXPECT_LT(summary.quiet.completeBelow, 1.0);  // loud blocks were let go
  EXPECT_EQ(FindItemGaps(summary.quiet, summary.loudnessDb, GapRules{}).size(), 5u);
  EXPECT_EQ(summary.tenths.size(), blocks.size() / kBlocksPerTenth);
}

// A recording whose first minute is far quieter than the rest: blocks of it
// were let go before its loudness was known, so its gaps are judged below
// the quietest of them, the same as with every block at that line; the
// digital silences in the quiet start are still found.
TEST(BlockDigest, AQuietStartIsJudgedBelowWhatWasLetGo) {
  const auto blocks = Recording(
      300.0, -14.0f,
      {{0.0, 60.0, -45.0f}, {20.0, 20.3, -200.0f}, {40.0, 40.3, -200.0f}, {150.0, 150.3, -200.0f}});
  const BlockSummary summary = Summarise(blocks);
  ASSERT_LT(summary.quiet.completeBelow, 1e-3);
  QuietBlocks all = QuietBlocks::AllOf(blocks);
  all.completeBelow = summary.quiet.completeBelow;
  const std::vector<ItemGap> gaps = FindItemGaps(summary.quiet, summary.loudnessDb, GapRules{});
  ExpectSameGaps(gaps, FindItemGaps(all, summary.loudnessDb, GapRules{}), "quiet start");
  ASSERT_EQ(gaps.size(), 3u);
  // At the recording's own line the quiet start would be all one stretch.
  EXPECT_NE(FindItemGaps(blocks, summary.loudnessDb, GapRules{}).size(), gaps.size());
  EXPECT_NEAR(gaps[0].start, 20.0, 0.011);
  EXPECT_NEAR(gaps[1].start, 40.0, 0.011);
}

}  // namespace
}  // namespace tessaly::verification
