// SPDX-License-Identifier: MIT
// The carry between buffers: whatever the split, the analysis is handed the
// same whole frames in the same order, straight from the buffers where it can.
#include "gstreamer/partial_frame_carry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace tessaly::gstreamer {
namespace {

struct Handed {
  std::vector<std::uint8_t> bytes;  // every byte handed on, in order
  std::size_t calls = 0;
  std::size_t partialCalls = 0;  // calls that were not whole frames
};

// Feeds `stream` in pieces of `piece` bytes.
Handed FeedInPieces(const std::vector<std::uint8_t>& stream, std::size_t piece,
                    std::size_t frameBytes, std::size_t* carriedAtEnd) {
  PartialFrameCarry carry(frameBytes);
  Handed handed;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    const std::size_t size = std::min(piece, stream.size() - at);
    carry.Feed({stream.data() + at, size}, [&](const std::uint8_t* data, std::size_t count) {
      handed.bytes.insert(handed.bytes.end(), data, data + count);
      ++handed.calls;
      if (count == 0 || count % frameBytes != 0) ++handed.partialCalls;
    });
  }
  *carriedAtEnd = carry.Carried();
  return handed;
}

TEST(PartialFrameCarry, EverySplitFromOneTo4097BytesHandsOnTheSameWholeFrames) {
  // Not a whole number of frames, so that a tail is left over.
  std::vector<std::uint8_t> stream(3 * 4096 + 3);
  std::iota(stream.begin(), stream.end(), std::uint8_t{0});
  const std::vector<std::uint8_t> wholeFrames(stream.begin(), stream.end() - 3);
  for (std::size_t piece = 1; piece <= 4097; ++piece) {
    std::size_t carried = 0;
    const Handed handed = FeedInPieces(stream, piece, 4, &carried);
    ASSERT_EQ(handed.bytes, wholeFrames) << "pieces of " << piece << " bytes";
    ASSERT_EQ(handed.partialCalls, 0u) << "pieces of " << piece << " bytes";
    ASSERT_EQ(carried, 3u) << "pieces of " << piece << " bytes";
  }
}

TEST(PartialFrameCarry, WholeFrameBuffersPassInOneCallEach) {
  const std::vector<std::uint8_t> stream(4096 * 3, 7);
  std::size_t carried = 0;
  const Handed handed = FeedInPieces(stream, 4096, 4, &carried);
  EXPECT_EQ(handed.calls, 3u);
  EXPECT_EQ(carried, 0u);
}

TEST(PartialFrameCarry, ClearingForgetsTheCarriedBytes) {
  PartialFrameCarry carry;
  std::vector<std::uint8_t> handed;
  const auto collect = [&](const std::uint8_t* data, std::size_t count) {
    handed.insert(handed.end(), data, data + count);
  };
  const std::uint8_t before[] = {1, 2, 3};
  const std::uint8_t after[] = {4, 5, 6, 7, 8};
  carry.Feed(before, collect);
  EXPECT_EQ(carry.Carried(), 3u);
  carry.Clear();
  carry.Feed(after, collect);
  EXPECT_EQ(handed, (std::vector<std::uint8_t>{4, 5, 6, 7}));
  EXPECT_EQ(carry.Carried(), 1u);
  carry.Feed({}, collect);  // an empty buffer changes nothing
  EXPECT_EQ(carry.Carried(), 1u);
  EXPECT_EQ(handed.size(), 4u);
}

TEST(PartialFrameCarry, OtherFrameSizesAreJoinedAsWell) {
  std::vector<std::uint8_t> stream(1000);
  std::iota(stream.begin(), stream.end(), std::uint8_t{0});
  for (const std::size_t frameBytes : {1u, 2u, 6u, 12u}) {
    for (const std::size_t piece : {1u, 5u, 7u, 13u}) {
      std::size_t carried = 0;
      const Handed handed = FeedInPieces(stream, piece, frameBytes, &carried);
      const std::size_t whole = stream.size() - stream.size() % frameBytes;
      EXPECT_EQ(handed.bytes, std::vector<std::uint8_t>(stream.begin(), stream.begin() + whole))
          << frameBytes << "-byte frames in pieces of " << piece;
      EXPECT_EQ(handed.partialCalls, 0u);
      EXPECT_EQ(carried, stream.size() - whole);
    }
  }
}

}  // namespace
}  // namespace tessaly::gstreamer
