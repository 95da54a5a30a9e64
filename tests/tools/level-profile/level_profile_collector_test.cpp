// SPDX-License-Identifier: MIT
#include "tools/level-profile/level_profile_collector.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tessaly::levels {
namespace {

// Stereo 1 kHz sine with a peak of `peakDbfs` in both channels.
std::vector<std::int16_t> Sine(std::uint32_t rate, double seconds, double peakDbfs) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  const double amplitude = 32768.0 * std::pow(10.0, peakDbfs / 20.0);
  std::vector<std::int16_t> samples(2 * frames);
  for (std::size_t n = 0; n < frames; ++n) {
    const auto value = static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * n / rate)));
    samples[2 * n] = value;
    samples[2 * n + 1] = value;
  }
  return samples;
}

LevelProfile Collect(std::uint32_t rate, const std::vector<std::int16_t>& samples,
                     std::size_t piece) {
  LevelProfileCollector collector(rate);
  for (std::size_t at = 0; at < samples.size(); at += piece) {
    const std::size_t size = std::min(piece, samples.size() - at);
    collector.Add(std::span<const std::int16_t>(samples).subspan(at, size));
  }
  return collector.Finish();
}

TEST(LevelProfileCollectorTest, OneBlockPer100MillisecondsTheLastOnePartial) {
  for (const std::uint32_t rate : {44100u, 48000u}) {
    const LevelProfile profile = Collect(rate, Sine(rate, 1.25, -6.0), 1u << 20);
    EXPECT_EQ(profile.blockSeconds, 0.1);
    EXPECT_EQ(profile.blocks.size(), 13u) << rate;
  }
}

TEST(LevelProfileCollectorTest, RmsOfASineIsThreeDecibelsBelowItsPeak) {
  const LevelProfile profile = Collect(48000, Sine(48000, 1.0, -6.0), 4800);
  ASSERT_EQ(profile.blocks.size(), 10u);
  for (const LevelBlock& block : profile.blocks) {
    EXPECT_NEAR(block.rmsDbfs, -6.0 - 3.0103, 0.01);
  }
}

// EBU Tech 3341, case 1: a stereo 1 kHz sine at -23 dBFS reads -23 LUFS.
TEST(LevelProfileCollectorTest, ShortTermLoudnessOfTheReferenceSine) {
  for (const std::uint32_t rate : {44100u, 48000u}) {
    std::vector<std::int16_t> samples(2 * 2 * rate, 0);  // 2 s of silence
    const std::vector<std::int16_t> tone = Sine(rate, 5.0, -23.0);
    samples.insert(samples.end(), tone.begin(), tone.end());
    const LevelProfile profile = Collect(rate, samples, 1000);
    ASSERT_EQ(profile.blocks.size(), 70u);
    EXPECT_EQ(profile.blocks[10].shortTermLufs, kFloorDb) << "silence has no loudness";
    EXPECT_EQ(profile.blocks[10].rmsDbfs, kFloorDb);
    EXPECT_NEAR(profile.blocks.back().shortTermLufs, -23.0, 0.1) << rate;
  }
}

TEST(LevelProfileCollectorTest, TheProfileDoesNotDependOnHowTheAudioArrives) {
  std::vector<std::int16_t> samples = Sine(44100, 2.0, -12.0);
  for (std::size_t i = 0; i < samples.size(); i += 7) {
    samples[i] = static_cast<std::int16_t>(samples[i] / 3 + static_cast<std::int16_t>(i % 97));
  }
  const LevelProfile whole = Collect(44100, samples, samples.size());
  for (const std::size_t piece : {2u, 14u, 4410u * 2 + 2, 9999u * 2}) {
    EXPECT_EQ(Collect(44100, samples, piece), whole) << piece;
  }
}

// The block-wise short-term loudness agrees with libebur128's own over the
// whole 3 s window, through silence, level steps and the first seconds.
TEST(LevelProfileCollectorTest, ShortTermLoudnessMatchesLibebur128sWindow) {
  const std::uint32_t rate = 48000;
  std::vector<std::int16_t> samples = Sine(rate, 2.0, -30.0);
  const std::vector<std::int16_t> silence(2 * rate, 0);
  samples.insert(samples.end(), silence.begin(), silence.end());
  const std::vector<std::int16_t> loud = Sine(rate, 4.0, -9.0);
  samples.insert(samples.end(), loud.begin(), loud.end());
  const LevelProfile profile = Collect(rate, samples, 4800 * 2);

  ebur128_state* reference = ebur128_init(2, rate, EBUR128_MODE_S);
  ASSERT_NE(reference, nullptr);
  for (std::size_t block = 0; block < profile.blocks.size(); ++block) {
    ebur128_add_frames_short(reference, samples.data() + block * 4800 * 2, 4800);
    double lufs = 0.0;
    ASSERT_EQ(ebur128_loudness_shortterm(reference, &lufs), EBUR128_SUCCESS);
    if (lufs < kFloorDb) {
      EXPECT_EQ(profile.blocks[block].shortTermLufs, kFloorDb) << block;
    } else {
      EXPECT_NEAR(profile.blocks[block].shortTermLufs, lufs, 0.01) << block;
    }
  }
  ebur128_destroy(&reference);
}

}  // namespace
}  // namespace tessaly::levels
