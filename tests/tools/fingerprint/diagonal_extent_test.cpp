// SPDX-License-Identifier: MIT
#include "tools/fingerprint/diagonal_extent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tessaly::fingerprint {
namespace {

std::vector<std::uint32_t> RandomWords(std::size_t count, std::uint32_t seed) {
  std::vector<std::uint32_t> words(count);
  std::uint32_t state = seed * 2654435761u + 7;
  for (auto& word : words) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    word = state;
  }
  return words;
}

struct SharedStretch {
  const char* what;
  std::size_t first;  // in a
  std::size_t length;
  std::int64_t offset;  // a[i] is b[i + offset]
  int flippedBits;      // of each shared word, as a codec would
};

class AgreeingExtentCases : public testing::TestWithParam<SharedStretch> {};

TEST_P(AgreeingExtentCases, FindsTheSharedWordsToOneWord) {
  const SharedStretch& c = GetParam();
  const std::vector<std::uint32_t> a = RandomWords(2000, 1);
  std::vector<std::uint32_t> b = RandomWords(2200, 2);
  for (std::size_t i = c.first; i < c.first + c.length; ++i) {
    std::uint32_t word = a[i];
    for (int bit = 0; bit < c.flippedBits; ++bit) {
      word ^= 1u << ((i * 7 + static_cast<std::size_t>(bit) * 11) % 32);
    }
    b[static_cast<std::size_t>(static_cast<std::int64_t>(i) + c.offset)] = word;
  }
  const std::size_t middle = c.first + c.length / 2;
  const auto extent = AgreeingExtent(a, b, {c.offset, middle - 5, middle + 5}, ExtentRules{});
  ASSERT_TRUE(extent.has_value()) << c.what;
  EXPECT_NEAR(static_cast<double>(extent->first), static_cast<double>(c.first), 1.0) << c.what;
  EXPECT_NEAR(static_cast<double>(extent->last), static_cast<double>(c.first + c.length), 1.0)
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(Stretches, AgreeingExtentCases,
                         testing::Values(SharedStretch{"clean copy later in b", 300, 600, 150, 0},
                                         SharedStretch{"through a codec, earlier in b", 700, 400,
                                                       -500, 4},
                                         SharedStretch{"at the very start of a", 0, 500, 20, 3},
                                         SharedStretch{"at the very end of b", 1500, 480, 220, 2}));

TEST(AgreeingExtent, UnrelatedWordsAgreeNowhere) {
  const std::vector<std::uint32_t> a = RandomWords(1000, 3);
  const std::vector<std::uint32_t> b = RandomWords(1000, 4);
  EXPECT_FALSE(AgreeingExtent(a, b, {0, 495, 505}, ExtentRules{}).has_value());
}

TEST(AgreeingExtent, APlaceOutsideEitherFingerprintIsRefused) {
  const std::vector<std::uint32_t> a = RandomWords(100, 5);
  EXPECT_FALSE(AgreeingExtent(a, a, {90, 40, 50}, ExtentRules{}).has_value());
  EXPECT_FALSE(AgreeingExtent(a, a, {0, 60, 50}, ExtentRules{}).has_value());
}

}  // namespace
}  // namespace tessaly::fingerprint
