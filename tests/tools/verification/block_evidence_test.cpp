// SPDX-License-Identifier: MIT
#include "tools/verification/block_evidence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "tools/verification/block_digest.h"

namespace tessaly::verification {
namespace {

// A 997 Hz sine on both channels (the right one scaled and possibly
// inverted), with a DC offset added to both.
std::vector<std::int16_t> Sine(std::uint32_t rate, double seconds, double peakDb, double right,
                               double offset = 0.0) {
  // A part frame is dropped: 0.0151 s at 48000 Hz is 724.8, so 724 frames. Samples are
  // interleaved, left at even and right at odd indices.
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<std::int16_t> pcm(2 * frames);
  const double amplitude = 32767.0 * std::pow(10.0, peakDb / 20.0);
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2.0 * std::numbers::pi * 997.0 * i / rate);
    // The cast does not clamp, so amplitude plus offset must fit 16 bits: a -20 dB peak is about
    // 3277, which leaves room for an offset of -3000.
    pcm[2 * i] = static_cast<std::int16_t>(std::lround(v + offset));
    pcm[2 * i + 1] = static_cast<std::int16_t>(std::lround(right * v + offset));
  }
  return pcm;
}

// Finish comes after the last sample and before Blocks is read, so that a remainder at the end is
// settled too.
std::vector<BlockEvidence> Measure(const std::vector<std::int16_t>& pcm, std::uint32_t rate) {
  EvidenceCollector collector(rate);
  collector.Add(pcm);
  collector.Finish();
  return collector.Blocks();
}

TEST(BlockEvidence, BlocksOfTenMillisecondsAndAHalfBlockAtTheEnd) {
  struct Case {
    std::uint32_t rate;
    double seconds;
    std::size_t blocks;
  };
  // A block at 48000 Hz is 480 frames. 192 frames left over give none, exactly half (240) gives
  // one, and 724 frames are one block and 244 more, so two.
  for (const Case c : {Case{48000, 1.0, 100}, Case{44100, 1.0, 100}, Case{48000, 0.004, 0},
                       Case{48000, 0.005, 1}, Case{48000, 0.0151, 2}}) {
    EXPECT_EQ(Measure(Sine(c.rate, c.seconds, -20.0, 1.0), c.rate).size(), c.blocks)
        << c.rate << " " << c.seconds;
  }
}

TEST(BlockEvidence, LevelsOfKnownSignalsWithoutTheirOffset) {
  // A sine's mean square is half its peak squared: 3 dB below its peak.
  for (const double offset : {0.0, 327.0, -3000.0}) {
    const std::vector<BlockEvidence> same = Measure(Sine(48000, 0.5, -20.0, 1.0, offset), 48000);
    ASSERT_EQ(same.size(), 50u);
    // Block 20 lies 0.2 s in, away from both ends. It holds 9.97 periods of the sine, not a whole
    // number, hence the tolerance.
    EXPECT_NEAR(same[20].LevelDb(), -23.0, 0.1) << offset;
    EXPECT_LT(same[20].SideDb(), -80.0) << offset;  // identical channels: no stereo part
    // Inverted channels: all side, no mid.
    const std::vector<BlockEvidence> inverted =
        Measure(Sine(48000, 0.5, -20.0, -1.0, offset), 48000);
    // The level must not come from a mono sum, in which inverted channels would cancel.
    EXPECT_NEAR(inverted[20].LevelDb(), -23.0, 0.1) << offset;
    EXPECT_NEAR(inverted[20].SideDb(), -23.0, 0.1) << offset;
  }
  // The slope of a sine is its own sine, 2 sin(pi f / rate) as large.
  const std::vector<BlockEvidence> blocks = Measure(Sine(48000, 0.5, -20.0, 1.0), 48000);
  // About -17.7 dB at this frequency and rate.
  const double gain = 20.0 * std::log10(2.0 * std::sin(std::numbers::pi * 997.0 / 48000.0));
  EXPECT_NEAR(blocks[20].SlopeDb() - blocks[20].LevelDb(), gain, 0.2);
  // Digital silence, and a constant offset alone, have no level at all.
  EXPECT_EQ(Measure(std::vector<std::int16_t>(2 * 4800, 0), 48000)[3].LevelDb(), -200.0);
  EXPECT_EQ(Measure(std::vector<std::int16_t>(2 * 4800, 327), 48000)[3].LevelDb(), -200.0);
}

TEST(BlockEvidence, TheSameBlocksWhateverTheChunksAndWhetherCopied) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<std::int16_t> pcm(2 * 44100 * 3);
  for (std::int16_t& s : pcm) {
    s = static_cast<std::int16_t>(sample(random) / 4);
  }
  const std::vector<BlockEvidence> whole = Measure(pcm, 44100);
  // Chunks of 1 to 3000 frames against blocks of 441 both split blocks and span several.
  std::uniform_int_distribution<std::size_t> chunk(1, 3000);
  for (int round = 0; round < 3; ++round) {
    EvidenceCollector collector(44100);
    std::vector<std::int16_t> copy(pcm.size());
    // `at` counts frames, so sample offsets are twice that and a chunk never separates left from
    // right.
    for (std::size_t at = 0; at < pcm.size() / 2;) {
      const std::size_t frames = std::min(chunk(random), pcm.size() / 2 - at);
      const std::span<const std::int16_t> piece(pcm.data() + 2 * at, 2 * frames);
      if (round == 1) {
        collector.Copy(piece, copy.data() + 2 * at);
      } else {
        collector.Add(piece);
      }
      at += frames;
    }
    collector.Finish();
    ASSERT_EQ(collector.Blocks().size(), whole.size());
    for (std::size_t b = 0; b < whole.size(); ++b) {
      // Compared exactly, not nearly: the place where a chunk ends may not change even the
      // rounding of a sum.
      EXPECT_EQ(collector.Blocks()[b].level, whole[b].level) << b;
      EXPECT_EQ(collector.Blocks()[b].side, whole[b].side) << b;
      EXPECT_EQ(collector.Blocks()[b].slope, whole[b].slope) << b;
    }
    if (round == 1) {
      EXPECT_EQ(copy, pcm);
    }
  }
}

TEST(BlockEvidence, LoudnessIsGatedAndFollowsTheLevel) {
  std::vector<std::int16_t> pcm = Sine(48000, 4.0, -20.0, 1.0);
  EXPECT_NEAR(GatedLoudnessDb(Measure(pcm, 48000)), -23.0, 0.1);
  // Silence added at the end is gated out.
  pcm.resize(pcm.size() * 3, 0);
  EXPECT_NEAR(GatedLoudnessDb(Measure(pcm, 48000)), -23.0, 0.5);
  // With nothing but silence the result is the -200 dB floor, not an infinity or NaN.
  EXPECT_EQ(GatedLoudnessDb(Measure(std::vector<std::int16_t>(2 * 48000, 0), 48000)), -200.0);
}

}  // namespace
}  // namespace tessaly::verification
