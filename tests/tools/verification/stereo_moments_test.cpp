// SPDX-License-Identifier: MIT
#include "tools/verification/stereo_moments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace tessaly::verification {
namespace {

std::vector<std::int16_t> Noise(std::size_t frames, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<std::int16_t> pcm(2 * frames);
  for (std::int16_t& s : pcm) {
    s = static_cast<std::int16_t>(sample(random));
  }
  return pcm;
}

TEST(StereoMoments, EveryKernelGivesThePlainSumsAndCopy) {
  std::vector<std::vector<std::int16_t>> inputs;
  // Around whole registers of 8 frames and three of them, a 10 ms block at
  // 44.1 and 48 kHz, and past the 32,768 frames after which the mids and
  // sides summed in 32-bit lanes are carried.
  for (const std::size_t frames :
       {0u, 1u, 7u, 8u, 9u, 16u, 17u, 23u, 24u, 25u, 26u, 49u, 441u, 480u, 481u, 1000u, 40000u}) {
    inputs.push_back(Noise(frames, static_cast<std::uint32_t>(frames)));
  }
  // Full scale everywhere: the largest squares and sums the lanes must hold.
  inputs.emplace_back(2 * 960, static_cast<std::int16_t>(-32768));
  inputs.emplace_back(2 * 960, static_cast<std::int16_t>(32767));
  std::vector<std::int16_t> alternating(2 * 960);
  for (std::size_t i = 0; i < alternating.size(); ++i) {
    alternating[i] = static_cast<std::int16_t>((i / 2) % 2 == 0 ? 32767 : -32768);
  }
  inputs.push_back(alternating);
  // Full scale for longer than 32-bit lanes could hold the mids' sum
  // (2^16 registers of 8 frames), so it must be carried on the way.
  inputs.emplace_back(2 * 600000, static_cast<std::int16_t>(-32768));
  const StereoMomentSum plain = StereoMomentSumOf(InstructionSet::kScalar);
  for (const InstructionSet set : SupportedInstructionSets()) {
    const StereoMomentSum kernel = StereoMomentSumOf(set);
    for (const auto& pcm : inputs) {
      for (const std::int16_t before :
           {std::int16_t{0}, std::int16_t{-32768}, std::int16_t{12345}}) {
        const std::size_t frames = pcm.size() / 2;
        std::vector<std::int16_t> copy(pcm.size(), 7);
        EXPECT_EQ(kernel(pcm.data(), copy.data(), frames, before),
                  plain(pcm.data(), nullptr, frames, before))
            << InstructionSetName(set) << " " << frames;
        EXPECT_EQ(copy, pcm);
        EXPECT_EQ(kernel(pcm.data(), nullptr, frames, before),
                  plain(pcm.data(), nullptr, frames, before))
            << InstructionSetName(set) << " " << frames << " without a copy";
      }
    }
  }
}

TEST(StereoMoments, SumsOfKnownFrames) {
  // Frames (L, R): mid (L >> 1) + (R >> 1), side (R >> 1) - (L >> 1).
  const std::vector<std::int16_t> pcm = {100, 100, 100, -100, -7, 9, 32767, -32768};
  const StereoMoments sums = StereoMomentSumOf(InstructionSet::kScalar)(pcm.data(), nullptr, 4, 10);
  // mids 100, 0, -4 + 4 = 0, 16383 - 16384 = -1; sides 0, -100, 4 + 4 = 8, -32767.
  EXPECT_EQ(sums.mid, 99);
  EXPECT_EQ(sums.side, -100 + 8 - 32767);
  EXPECT_EQ(sums.midSquares, 100 * 100 + 1);
  EXPECT_EQ(sums.sideSquares, 100 * 100 + 64 + 32767 * 32767);
  // Slopes (m >> 1) - (m' >> 1) from the mid 10 before: 50 - 5, 0 - 50, 0, -1 - 0.
  EXPECT_EQ(sums.slopeSquares, 45 * 45 + 50 * 50 + 0 + 1);
}

}  // namespace
}  // namespace tessaly::verification
