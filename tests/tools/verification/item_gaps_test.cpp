// SPDX-License-Identifier: MIT
#include "tools/verification/item_gaps.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/verification/block_digest.h"
#include "tools/verification/item_edges.h"
#include "tools/verification/sound_summary.h"

namespace tessaly::verification {
namespace {

// 10 ms blocks at `level`, with stretches [from, to) seconds at other levels.
struct Stretch {
  double from, to;
  float levelDb;
};

std::vector<BlockEvidence> Blocks(double seconds, float level,
                                  std::initializer_list<Stretch> others) {
  std::vector<BlockEvidence> blocks(static_cast<std::size_t>(seconds * 100 + 0.5));
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const double t = static_cast<double>(i) / 100.0;
    double db = level;
    for (const Stretch& s : others) {
      if (t >= s.from - 1e-9 && t < s.to - 1e-9) {
        db = s.levelDb;
      }
    }
    blocks[i] = BlockEvidence::FromDb(db, db - 10.0, db - 15.0);
  }
  return blocks;
}

TEST(ItemGaps, GapsOfEveryFloorAreFoundAtTheirPlace) {
  // Digital silence, a codec's noise, a fade's noise floor.
  for (const float floor : {-200.0f, -97.0f, -89.0f, -60.0f, -50.0f}) {
    const auto blocks = Blocks(20.0, -23.0f, {{10.0, 10.3, floor}});
    const std::vector<ItemGap> gaps = FindItemGaps(blocks, -23.0, GapRules{});
    ASSERT_EQ(gaps.size(), 1u) << floor;
    EXPECT_NEAR(gaps[0].start, 10.0, 1e-9);
    EXPECT_NEAR(gaps[0].end, 10.3, 1e-9);
    EXPECT_NEAR(gaps[0].depthDb, std::min(-23.0f - std::max(floor, -120.0f), 200.0f), 0.01)
        << floor;
  }
}

TEST(ItemGaps, ShortGapsCountAndQuietStretchesDoNot) {
  struct Case {
    Stretch dip;
    std::size_t gaps;
  };
  for (const Case c : {
           Case{{5.0, 5.04, -90.0f}, 1},  // 40 ms, as short as a playout leaves them
           Case{{5.0, 5.01, -90.0f}, 1},  // one block
           Case{{5.0, 8.0, -90.0f}, 0},   // 3 s of silence: programme, not a gap
           Case{{5.0, 5.3, -37.0f}, 0},   // a dip that stays near the sound
           Case{{0.0, 0.3, -90.0f}, 0},   // at the very start: nothing before it
       }) {
    const auto blocks = Blocks(10.0, -23.0f, {c.dip});
    EXPECT_EQ(FindItemGaps(blocks, -23.0, GapRules{}).size(), c.gaps)
        << c.dip.from << " " << c.dip.to;
  }
  // Judged against the recording's loudness: the same recording 6 dB or
  // 20 dB quieter has the same gaps.
  for (const float quieter : {0.0f, 6.0f, 20.0f}) {
    const auto blocks = Blocks(20.0, -23.0f - quieter,
                               {{4.0, 4.2, -90.0f - quieter}, {9.0, 9.5, -70.0f - quieter}});
    EXPECT_EQ(FindItemGaps(blocks, -23.0 - quieter, GapRules{}).size(), 2u) << quieter;
  }
}

TEST(ItemEdges, AGapBetweenTwoSoundsMeasuresTheChangeAndACutIsFoundWithoutAGap) {
  // A steady sound at -20 dB, a gap at 10 s, the same sound 8 dB quieter
  // after it, and at 20 s a cut to a far brighter and wider sound.
  std::vector<BlockEvidence> blocks =
      Blocks(30.0, -20.0f, {{10.0, 10.2, -90.0f}, {10.2, 30.0, -28.0f}});
  for (std::size_t i = 2000; i < blocks.size(); ++i) {
    const double db = blocks[i].LevelDb();
    blocks[i] = BlockEvidence::FromDb(db, db - 2.0, db - 3.0);
  }
  const std::vector<ItemGap> gaps = FindItemGaps(blocks, -22.0, GapRules{});
  ASSERT_EQ(gaps.size(), 1u);
  const SoundSummary sound(Summarise(blocks).tenths, -52.0);
  const std::vector<ItemEdge> edges = FindItemEdges(gaps, sound, -22.0, EdgeRules{}, true);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_FALSE(edges[0].cut);
  EXPECT_NEAR(edges[0].time, 10.1, 1e-9);
  EXPECT_NEAR(edges[0].change.loudnessDb, -8.0, 0.01);
  EXPECT_NEAR(edges[0].floorBelowDb, 68.0, 0.01);
  EXPECT_TRUE(edges[1].cut);
  EXPECT_NEAR(edges[1].time, 20.0, 0.05);
  EXPECT_NEAR(edges[1].change.brightnessDb, 12.0, 0.01);
  EXPECT_NEAR(edges[1].change.widthDb, 8.0, 0.01);
  // Without cuts only the gap remains.
  EXPECT_EQ(FindItemEdges(gaps, sound, -22.0, EdgeRules{}, false).size(), 1u);
}

}  // namespace
}  // namespace tessaly::verification
