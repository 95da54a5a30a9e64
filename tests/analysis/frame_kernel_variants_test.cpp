// SPDX-License-Identifier: MIT
// Every instruction-set variant of the frame kernels, on the same frames,
// must give the same bits as the plain C++ one (whose values the measure
// tests check against the definitions).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_window.h"
#include "analysis/instruction_set.h"
#include "analysis/mode10_frame_measures.h"
#include "analysis/mode11_frame_levels.h"
#include "analysis/stereo_decimation.h"
#include "tests/support/pcm_synthesis.h"

namespace tessaly {
namespace {

// Frames of every kind that stresses the kernels: full-scale noise, only the
// two extremes, quiet noise, digital silence, a constant offset, a full-scale
// square wave, identical channels, and channels of opposite extremes (whose
// 16-bit difference wraps).
std::vector<std::int16_t> Frames(std::int32_t n, std::int32_t count, bool leftChannel,
                                 std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> full(-32768, 32767);
  std::uniform_int_distribution<int> quiet(-40, 40);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(n) * count);
  for (std::int32_t j = 0; j < count; ++j) {
    for (std::int32_t i = 0; i < n; ++i) {
      int value = 0;
      switch (j % 8) {
        case 0:
          value = full(random);
          break;
        case 1:
          value = full(random) < 0 ? -32768 : 32767;
          break;
        case 2:
          value = quiet(random);
          break;
        case 3:
          value = 0;
          break;
        case 4:
          value = leftChannel ? 1234 : -32768;
          break;
        case 5:
          value = (i / 7) % 2 == 0 ? 32767 : -32768;
          break;
        case 6:
          value = static_cast<int>(i * 977 % 65536) - 32768;  // the same in both channels
          break;
        case 7:
          value = leftChannel ? 32767 : -32768;
          break;
      }
      samples[static_cast<std::size_t>(j) * n + i] = static_cast<std::int16_t>(value);
    }
  }
  return samples;
}

std::uint64_t Bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

class FrameKernelVariantsTest : public ::testing::TestWithParam<std::int32_t> {
 protected:
  static constexpr std::int32_t kFrames = 3000;

  void SetUp() override {
    n_ = GetParam();
    window_.Build(n_);
    left_ = Frames(n_, kFrames, true, 11u + static_cast<std::uint32_t>(n_));
    right_ = Frames(n_, kFrames, false, 29u + static_cast<std::uint32_t>(n_));
    // Every other frame of the random kinds gets an independent right channel.
    for (std::size_t k = 0; k < right_.size(); k += 2) {
      if (right_[k] == left_[k]) right_[k] = static_cast<std::int16_t>(right_[k] ^ 0x5a5a);
    }
    stereo_ =
        test::InputReadAs(left_.data(), right_.data(), static_cast<std::int64_t>(left_.size()));
  }

  // The frames as the interleaved stereo input that carries them.
  DecimatedStereo Input() const {
    return {reinterpret_cast<const unsigned char*>(stereo_.data()),
            static_cast<std::int64_t>(stereo_.size() / 2)};
  }

  std::int32_t n_ = 0;
  AnalysisWindow window_;
  std::vector<std::int16_t> stereo_;
  std::vector<std::int16_t> left_;
  std::vector<std::int16_t> right_;
};

void ExpectSameBits(const Mode10FrameMeasures& actual, const Mode10FrameMeasures& expected) {
  ASSERT_EQ(Bits(actual.correlation), Bits(expected.correlation));
  ASSERT_EQ(Bits(actual.levelLeft), Bits(expected.levelLeft));
  ASSERT_EQ(Bits(actual.levelRight), Bits(expected.levelRight));
  ASSERT_EQ(Bits(actual.levelDiff), Bits(expected.levelDiff));
}

TEST_P(FrameKernelVariantsTest, Mode10MeasuresAreTheSameBitsWithEveryInstructionSet) {
  const DecimatedStereo all = Input();
  std::vector<Mode10FrameMeasures> expected(kFrames);
  Mode10KernelFor(InstructionSet::kScalar).measureFrames(all, kFrames, window_, expected.data());
  for (const InstructionSet set : SupportedInstructionSets()) {
    SCOPED_TRACE(InstructionSetName(set));
    const Mode10FrameKernel kernel = Mode10KernelFor(set);
    std::vector<Mode10FrameMeasures> actual(kFrames);
    // Frames one to six at a time, as the framing hands them on.
    std::int32_t first = 0;
    for (std::int32_t together = 1; first < kFrames; together = together % 6 + 1) {
      const std::int32_t count = std::min(together, kFrames - first);
      kernel.measureFrames(all.From(std::int64_t{first} * n_), count, window_,
                           actual.data() + first);
      first += count;
    }
    for (std::int32_t j = 0; j < kFrames; ++j) {
      SCOPED_TRACE(testing::Message() << "frame " << j);
      ExpectSameBits(actual[static_cast<std::size_t>(j)], expected[static_cast<std::size_t>(j)]);
    }
  }
}

// Buffers may end anywhere, so a frame is measured in pieces of any length
// from any sample on. Each piece here lies in an allocation of exactly the
// stereo frames it spans, which leaves out the partner of its last sample:
// the address sanitizer sees a kernel that reads it.
TEST_P(FrameKernelVariantsTest, Mode10PiecesOfAFrameGiveTheBitsOfTheWholeFrame) {
  const DecimatedStereo all = Input();
  std::vector<Mode10FrameMeasures> expected(kFrames);
  Mode10KernelFor(InstructionSet::kScalar).measureFrames(all, kFrames, window_, expected.data());
  constexpr std::int32_t kPieceLengths[] = {1, 15, 16, 17, 2, 31, 32, 33, 100, 240, 7, 479};
  constexpr std::size_t kLengthCount = std::size(kPieceLengths);
  for (const InstructionSet set : SupportedInstructionSets()) {
    SCOPED_TRACE(InstructionSetName(set));
    const Mode10FrameKernel kernel = Mode10KernelFor(set);
    for (std::int32_t j = 0; j < kFrames; ++j) {
      SCOPED_TRACE(testing::Message() << "frame " << j);
      Mode10FrameSums sums;
      std::size_t next = static_cast<std::size_t>(j) % kLengthCount;
      for (std::int32_t first = 0; first < n_;) {
        const std::int32_t count = std::min(kPieceLengths[next++ % kLengthCount], n_ - first);
        const std::int64_t frames = 2 * std::int64_t{count} - 1;
        const unsigned char* from = all.FrameOf(std::int64_t{j} * n_ + first);
        const std::vector<unsigned char> piece(from,
                                               from + frames * DecimatedStereo::kBytesPerFrame);
        kernel.addSamples(DecimatedStereo(piece.data(), frames), first, count, window_, sums);
        first += count;
      }
      ExpectSameBits(sums.Measures(n_), expected[static_cast<std::size_t>(j)]);
    }
  }
}

TEST_P(FrameKernelVariantsTest, Mode11LevelsAreTheSameBitsWithEveryInstructionSet) {
  std::vector<Mode11FrameLevels> expected(kFrames);
  MeasureMode11FramesScalar(left_.data(), right_.data(), kFrames, window_, expected.data());
  for (const InstructionSet set : SupportedInstructionSets()) {
    SCOPED_TRACE(InstructionSetName(set));
    const Mode11FrameKernel kernel = Mode11KernelFor(set);
    std::vector<Mode11FrameLevels> actual(kFrames);
    std::int32_t first = 0;
    for (std::int32_t together = 1; first < kFrames; together = together % 6 + 1) {
      const std::int32_t count = std::min(together, kFrames - first);
      kernel(left_.data() + std::int64_t{first} * n_, right_.data() + std::int64_t{first} * n_,
             count, window_, actual.data() + first);
      first += count;
    }
    for (std::int32_t j = 0; j < kFrames; ++j) {
      SCOPED_TRACE(testing::Message() << "frame " << j);
      const auto k = static_cast<std::size_t>(j);
      ASSERT_EQ(Bits(actual[k].left), Bits(expected[k].left));
      ASSERT_EQ(Bits(actual[k].right), Bits(expected[k].right));
    }
  }
}

// 441 and 480 are the frame lengths of 44.1 and 48 kHz; the others leave
// every possible remainder after the vector blocks.
INSTANTIATE_TEST_SUITE_P(FrameLengths, FrameKernelVariantsTest,
                         ::testing::Values(441, 480, 7, 16, 33), testing::PrintToStringParamName());

TEST(StereoDecimationVariantsTest, EveryInstructionSetTakesTheSameSamples) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> byte(0, 255);
  // One spare frame after the last partner read, to show nothing beyond it is written.
  constexpr std::int64_t kMost = 301;
  std::vector<unsigned char> stereo(static_cast<std::size_t>(8 * kMost));
  for (unsigned char& b : stereo) b = static_cast<unsigned char>(byte(random));
  for (const InstructionSet set : SupportedInstructionSets()) {
    SCOPED_TRACE(InstructionSetName(set));
    const DecimateStereoFunction decimate = DecimateStereoFor(set);
    for (std::int64_t count = 0; count <= kMost; count += (count < 40 ? 1 : 37)) {
      for (std::int64_t offset = 0; offset < 2 && 8 * (offset + count) <= 8 * kMost; ++offset) {
        SCOPED_TRACE(testing::Message() << count << " samples from frame " << offset);
        std::vector<std::int16_t> left(static_cast<std::size_t>(count) + 1, 7);
        std::vector<std::int16_t> right(left.size(), 7);
        decimate(stereo.data() + 4 * offset, left.data(), right.data(), count);
        for (std::int64_t k = 0; k < count; ++k) {
          const unsigned char* frame = stereo.data() + 4 * offset + 8 * k;
          const auto expectedLeft = static_cast<std::int16_t>(frame[0] | (frame[1] << 8));
          const auto expectedRight = static_cast<std::int16_t>(frame[2] | (frame[3] << 8));
          ASSERT_EQ(left[static_cast<std::size_t>(k)], expectedLeft) << "sample " << k;
          ASSERT_EQ(right[static_cast<std::size_t>(k)], expectedRight) << "sample " << k;
        }
        EXPECT_EQ(left.back(), 7);
        EXPECT_EQ(right.back(), 7);
      }
    }
  }
}

}  // namespace
}  // namespace tessaly
