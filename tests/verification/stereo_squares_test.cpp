/*
 * Checks the stereo sum-of-squares kernel of each supported instruction set against a plain scalar
 * loop and demands exact equality in both channels. The first test runs constructed and random PCM
 * through several starts and lengths, once with a null destination and once with a buffer that
 * must receive the frames unchanged. The second compares the full-scale total with a constant, so
 * it does not depend on the scalar loop.
 */
#include "verification/stereo_squares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tessaly::verification {
namespace {

// `first` and `frames` count stereo frames, not samples, and the caller keeps first + frames
// within pcm.size() / 2.
StereoSquares Reference(const std::vector<std::int16_t>& pcm, std::size_t first,
                        std::size_t frames) {
  StereoSquares sums;
  for (std::size_t i = first; i < first + frames; ++i) {
    // Widening one factor makes the product and the sum 64-bit: -32768 squared is 2^30, so two
    // such squares already exceed a signed 32-bit integer.
    sums.left += std::int64_t{pcm[2 * i]} * pcm[2 * i];
    sums.right += std::int64_t{pcm[2 * i + 1]} * pcm[2 * i + 1];
  }
  return sums;
}

std::vector<std::int16_t> Noise(std::size_t frames, std::uint32_t seed) {
  std::mt19937 random(seed);
  // Both bounds are inclusive, so -32768 can be drawn too.
  std::uniform_int_distribution<int> sample(std::numeric_limits<std::int16_t>::min(),
                                            std::numeric_limits<std::int16_t>::max());
  std::vector<std::int16_t> pcm(2 * frames);
  for (std::int16_t& v : pcm) v = static_cast<std::int16_t>(sample(random));
  return pcm;
}

TEST(StereoSquares, EveryKernelGivesTheExactSums) {
  constexpr std::int16_t kMin = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t kMax = std::numeric_limits<std::int16_t>::max();
  struct Case {
    std::string name;
    std::vector<std::int16_t> pcm;
  };
  std::vector<Case> cases;
  // Full scale negative in every sample: the largest squares, where 32-bit
  // lanes would overflow if they were summed too long.
  cases.push_back({"all -32768", std::vector<std::int16_t>(2 * 4800, kMin)});
  std::vector<std::int16_t> leftOnly(2 * 4410, 0), rightOnly(2 * 4410, 0);
  // With one channel silent, a swap or leak between channels shows at once: the silent side must
  // sum to exactly 0.
  for (std::size_t i = 0; i < 4410; ++i) {
    leftOnly[2 * i] = kMin;
    rightOnly[2 * i + 1] = kMax;
  }
  cases.push_back({"left only", leftOnly});
  cases.push_back({"right only", rightOnly});
  cases.push_back({"noise", Noise(4800, 7)});
  std::vector<std::int16_t> alternating(2 * 1000);
  // A period of three over pairs moves the values between channels: frame 0 is (-32768, -1), frame
  // 1 (12345, -32768), frame 2 (-1, 12345).
  for (std::size_t i = 0; i < alternating.size(); ++i) {
    alternating[i] = static_cast<std::int16_t>(i % 3 == 0 ? kMin : (i % 3 == 1 ? -1 : 12345));
  }
  cases.push_back({"alternating", alternating});

  for (const InstructionSet set : SupportedInstructionSets()) {
    const StereoSquareSum sum = StereoSquareSumOf(set);
    for (const Case& c : cases) {
      const std::size_t total = c.pcm.size() / 2;
      // Lengths and starts that leave every kind of tail and misalignment.
      for (const std::size_t first : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        // The shortest input has 1000 frames, so even 3 + 97 stays inside it, and total - first
        // ends exactly at its last frame.
        for (const std::size_t frames :
             {std::size_t{0}, std::size_t{1}, std::size_t{11}, std::size_t{24}, std::size_t{25},
              std::size_t{97}, total - first}) {
          const StereoSquares expected = Reference(c.pcm, first, frames);
          // Measured alone, and while being copied (every frame arrives).
          const StereoSquares got = sum(c.pcm.data() + 2 * first, nullptr, frames);
          // The two spare samples keep the buffer non-empty for 0 frames; the first of them serves
          // as the sentinel checked below.
          std::vector<std::int16_t> copy(2 * frames + 2, 77);
          const StereoSquares copying = sum(c.pcm.data() + 2 * first, copy.data(), frames);
          const std::string what = c.name + " kernel " + InstructionSetName(set) + " from " +
                                   std::to_string(first) + " frames " + std::to_string(frames);
          EXPECT_EQ(got.left, expected.left) << what;
          EXPECT_EQ(got.right, expected.right) << what;
          EXPECT_EQ(copying.left, expected.left) << what;
          EXPECT_EQ(copying.right, expected.right) << what;
          EXPECT_TRUE(
              std::equal(copy.begin(), copy.begin() + 2 * frames, c.pcm.begin() + 2 * first))
              << what;
          EXPECT_EQ(copy[2 * frames], 77) << what << ": wrote past the frames";
        }
      }
    }
  }
}

TEST(StereoSquares, FullScaleSumsOfAWholeBlockAreLargerThan32Bits) {
  // 4800 frames of -32768: 4800 * 2^30 in each channel, from every kernel.
  const std::vector<std::int16_t> pcm(2 * 4800, std::numeric_limits<std::int16_t>::min());
  for (const InstructionSet set : SupportedInstructionSets()) {
    const StereoSquares got = StereoSquareSumOf(set)(pcm.data(), nullptr, 4800);
    // The shift is done in 64 bits and gives 5153960755200, which is 1200 times 2^32.
    EXPECT_EQ(got.left, std::int64_t{4800} << 30) << InstructionSetName(set);
    EXPECT_EQ(got.right, std::int64_t{4800} << 30) << InstructionSetName(set);
  }
}

}  // namespace
}  // namespace tessaly::verification
