#include "verification/silence_gaps.h"

#include <gtest/gtest.h>

namespace tessaly::verification {
namespace {

// Blocks of `level` dBFS, with `dip` dBFS from block `from` for `count` blocks.
std::vector<BlockLevels> Levels(std::size_t blocks, float level, std::size_t from,
                                std::size_t count, float dip) {
  std::vector<BlockLevels> out(blocks);
  for (std::size_t i = 0; i < blocks; ++i) {
    out[i].levelDb = (i >= from && i < from + count) ? dip : level;
  }
  return out;
}

TEST(SilenceGaps, DipsAreMeasuredAgainstTheRecordingAndTheirSurroundings) {
  struct Case {
    const char* what;
    float level;
    float dip;
    std::size_t count;
    double loudness;
    bool gap;
  };
  const Case cases[] = {
      {"digital zero", -20, -200, 3, -20, true},
      {"-55 dBFS in loud sound", -18, -55, 4, -18, true},
      {"the same 6 dB quieter", -24, -61, 4, -24, true},
      {"only 25 dB below the loudness", -20, -45, 3, -20, false},
      {"longer than three seconds", -20, -200, 31, -20, false},
      {"three seconds", -20, -200, 30, -20, true},
      {"a quiet scene's pause: deep overall, shallow locally", -32, -52, 3, -20, false},
  };
  for (const Case& c : cases) {
    const auto blocks = Levels(200, c.level, 100, c.count, c.dip);
    const std::vector<SilenceGap> gaps = FindSilenceGaps(blocks, c.loudness, GapRules{});
    ASSERT_EQ(gaps.size(), c.gap ? 1u : 0u) << c.what;
    if (c.gap) {
      EXPECT_DOUBLE_EQ(gaps[0].start, 10.0) << c.what;
      EXPECT_DOUBLE_EQ(gaps[0].end, 10.0 + 0.1 * static_cast<double>(c.count)) << c.what;
    }
  }
}

TEST(SilenceGaps, SeveralGapsInTimeOrderAndAGapAtTheVeryStart) {
  std::vector<BlockLevels> blocks = Levels(300, -20, 0, 2, -200);
  blocks[150].levelDb = -90;
  blocks[151].levelDb = -90;
  blocks[299].levelDb = -200;
  const std::vector<SilenceGap> gaps = FindSilenceGaps(blocks, -20, GapRules{});
  ASSERT_EQ(gaps.size(), 3u);
  EXPECT_DOUBLE_EQ(gaps[0].start, 0.0);
  EXPECT_DOUBLE_EQ(gaps[1].Centre(), 15.1);
  EXPECT_DOUBLE_EQ(gaps[2].end, 30.0);
}

TEST(SilenceGaps, TheKindOfSilenceWhereAGapBeginsAndWhereItEnds) {
  struct Case {
    const char* what;
    std::vector<float> dip;  // levels of the quiet blocks from block 100
    float opening;
    float closing;
  };
  const Case cases[] = {
      {"one steady silence", {-55, -55.2f, -54.9f, -55}, -55.2f, -55},
      {"a break's silence running into a programme's room tone",
       {-55, -55, -55, -60, -60},
       -55,
       -60},
      {"room tone, then digital silence", {-60, -61, -200, -200}, -61, -200},
      {"a single block", {-70}, -70, -70},
      // Only the first two and the last two blocks say what kind it is.
      {"a deeper middle", {-52, -52, -200, -52, -52}, -52, -52},
  };
  for (const Case& c : cases) {
    std::vector<BlockLevels> blocks = Levels(200, -20, 0, 0, -20);
    for (std::size_t i = 0; i < c.dip.size(); ++i) {
      blocks[100 + i].levelDb = c.dip[i];
    }
    const std::vector<SilenceGap> gaps = FindSilenceGaps(blocks, -20, GapRules{});
    ASSERT_EQ(gaps.size(), 1u) << c.what;
    EXPECT_FLOAT_EQ(gaps[0].openingDb, c.opening) << c.what;
    EXPECT_FLOAT_EQ(gaps[0].closingDb, c.closing) << c.what;
  }
}

}  // namespace
}  // namespace tessaly::verification
