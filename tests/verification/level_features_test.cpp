#include "verification/level_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace tessaly::verification {
namespace {

std::vector<std::int16_t> Sine(std::uint32_t rate, double seconds, double peakDb, bool inverted) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<std::int16_t> pcm(2 * frames);
  const double amplitude = 32767.0 * std::pow(10.0, peakDb / 20.0);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2.0 * std::numbers::pi * 997.0 * i / rate)));
    pcm[2 * i] = v;
    pcm[2 * i + 1] = static_cast<std::int16_t>(inverted ? -v : v);
  }
  return pcm;
}

TEST(LevelFeatures, BlocksOfATenthOfASecondAndAHalfBlockAtTheEnd) {
  struct Case {
    double seconds;
    std::size_t blocks;
  };
  // Past 64 blocks too: the levels are worked out in batches of blocks.
  for (const Case c : {Case{1.0, 10}, Case{1.04, 10}, Case{1.05, 11}, Case{0.02, 0}, Case{6.4, 64},
                       Case{6.46, 65}, Case{13.0, 130}}) {
    LevelFeatureCollector collector(48000);
    collector.Add(Sine(48000, c.seconds, -20.0, false));
    collector.Finish();
    EXPECT_EQ(collector.Blocks().size(), c.blocks) << c.seconds;
    for (const BlockLevels& block : collector.Blocks()) {
      EXPECT_NEAR(block.levelDb, -23.0, 0.05) << c.seconds;  // a sine 3 dB below its peak
    }
  }
}

TEST(LevelFeatures, LevelsAndLoudnessOfKnownSignals) {
  LevelFeatureCollector same(48000);
  same.Add(Sine(48000, 3.0, -20.0, false));
  same.Finish();
  ASSERT_EQ(same.Blocks().size(), 30u);
  // A sine's mean square is half its peak squared: 3 dB below the peak; two
  // such channels together are 3 dB more.
  EXPECT_NEAR(same.Blocks()[5].levelDb, -23.0, 0.05);
  EXPECT_NEAR(same.Blocks()[5].powerDb, -20.0, 0.05);
  EXPECT_NEAR(GatedLoudnessDb(same.Blocks()), -20.0, 0.05);

  LevelFeatureCollector oneSide(44100);
  std::vector<std::int16_t> pcm = Sine(44100, 1.0, -20.0, false);
  for (std::size_t i = 1; i < pcm.size(); i += 2) {
    pcm[i] = 0;
  }
  oneSide.Add(pcm);
  oneSide.Finish();
  EXPECT_NEAR(oneSide.Blocks()[3].levelDb, -23.0, 0.05);  // the louder channel
  EXPECT_NEAR(oneSide.Blocks()[3].powerDb, -23.0, 0.05);

  LevelFeatureCollector silent(48000);
  silent.Add(std::vector<std::int16_t>(9600, 0));
  silent.Finish();
  ASSERT_EQ(silent.Blocks().size(), 1u);
  EXPECT_EQ(silent.Blocks()[0].levelDb, -200.0f);
  EXPECT_EQ(GatedLoudnessDb(silent.Blocks()), -200.0);
}

TEST(LevelFeatures, MeasuringOnTheCopyGivesTheSameBlocksAndCopiesEveryFrame) {
  // A rising sine, 44.1 kHz, in chunks that straddle the blocks unevenly.
  std::vector<std::int16_t> pcm = Sine(44100, 2.37, -3.0, true);
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    pcm[i] = static_cast<std::int16_t>(pcm[i] / static_cast<int>(1 + (pcm.size() - i) / 20000));
  }
  LevelFeatureCollector added(44100), copied(44100);
  std::vector<std::int16_t> out(pcm.size(), 0);
  std::size_t at = 0;
  for (std::size_t chunk = 1; at < pcm.size() / 2; chunk = chunk * 3 % 5003 + 1) {
    const std::size_t frames = std::min(chunk, pcm.size() / 2 - at);
    const std::span<const std::int16_t> part(pcm.data() + 2 * at, 2 * frames);
    added.Add(part);
    copied.Copy(part, out.data() + 2 * at);
    at += frames;
  }
  added.Finish();
  copied.Finish();
  EXPECT_EQ(out, pcm);
  ASSERT_EQ(added.Blocks().size(), 24u);
  ASSERT_EQ(copied.Blocks().size(), added.Blocks().size());
  for (std::size_t i = 0; i < added.Blocks().size(); ++i) {
    EXPECT_EQ(copied.Blocks()[i].levelDb, added.Blocks()[i].levelDb) << i;
    EXPECT_EQ(copied.Blocks()[i].powerDb, added.Blocks()[i].powerDb) << i;
  }
  EXPECT_LT(added.Blocks()[2].levelDb, added.Blocks()[20].levelDb);  // it does rise
}

TEST(LevelFeatures, LoudnessGatesOutSilenceAndQuietStretches) {
  const auto block = [](float db) { return BlockLevels{db, db}; };
  std::vector<BlockLevels> blocks(100, block(-20.0f));
  const double steady = GatedLoudnessDb(blocks);
  EXPECT_NEAR(steady, -20.0, 1e-9);
  // Adding digital silence (absolute gate) or a stretch 25 dB quieter
  // (relative gate) leaves the loudness where it was, but for the few
  // windows that straddle the change.
  std::vector<BlockLevels> withSilence = blocks;
  withSilence.insert(withSilence.end(), 300, block(-200.0f));
  EXPECT_NEAR(GatedLoudnessDb(withSilence), steady, 0.1);
  std::vector<BlockLevels> withQuiet = blocks;
  withQuiet.insert(withQuiet.end(), 100, block(-45.0f));
  EXPECT_NEAR(GatedLoudnessDb(withQuiet), steady, 0.1);
  // Six dB quieter is six dB quieter.
  std::vector<BlockLevels> quieter(100, block(-26.0f));
  EXPECT_NEAR(GatedLoudnessDb(quieter), steady - 6.0, 1e-9);
  EXPECT_EQ(GatedLoudnessDb({}), -200.0);
}

TEST(LevelFeatures, ChunkingDoesNotChangeTheBlocks) {
  const std::vector<std::int16_t> pcm = Sine(44100, 2.3, -6.0, false);
  LevelFeatureCollector whole(44100);
  whole.Add(pcm);
  whole.Finish();
  for (const std::size_t chunk : {2u, 882u, 4410u, 10002u}) {  // whole frames
    LevelFeatureCollector pieces(44100);
    for (std::size_t at = 0; at < pcm.size(); at += chunk) {
      pieces.Add(std::span(pcm).subspan(at, std::min(chunk, pcm.size() - at)));
    }
    pieces.Finish();
    ASSERT_EQ(pieces.Blocks().size(), whole.Blocks().size());
    for (std::size_t i = 0; i < whole.Blocks().size(); ++i) {
      EXPECT_EQ(pieces.Blocks()[i].levelDb, whole.Blocks()[i].levelDb) << chunk << " " << i;
      EXPECT_EQ(pieces.Blocks()[i].powerDb, whole.Blocks()[i].powerDb);
    }
  }
}

TEST(LevelFeatures, FullScaleSamplesDoNotOverflow) {
  std::vector<std::int16_t> pcm(9600);
  for (std::size_t i = 0; i < pcm.size(); i += 2) {
    pcm[i] = pcm[i + 1] = (i / 2) % 2 ? 32767 : -32768;
  }
  LevelFeatureCollector collector(48000);
  collector.Add(pcm);
  collector.Finish();
  ASSERT_EQ(collector.Blocks().size(), 1u);
  EXPECT_NEAR(collector.Blocks()[0].levelDb, 0.0, 0.01);
}

}  // namespace
}  // namespace tessaly::verification
