// SPDX-License-Identifier: MIT
// Cuts a stream of interleaved 16-bit stereo PCM, delivered in buffers of any
// size, into analysis frames of N decimated samples per channel.
//
// Only every second input stereo frame is analysed, continuously across
// buffers, so N decimated samples cover 2N input frames (20 ms). Input frames
// that do not complete an analysis frame are the carry: their samples are
// taken into the frame arrays at once, and the next buffer goes on from
// there. However a stream is split into buffers, the frames are the same.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/stereo_decimation.h"

namespace tessaly {

class FrameSplitter {
 public:
  // Allocates the carry and the frame arrays for frames of `frameLength`
  // decimated samples; the carry starts empty.
  void Allocate(std::int32_t frameLength);
  void Release();
  void ClearCarry() { carryFrames_ = 0; }

  std::int32_t FrameLength() const { return frameLength_; }
  // Input stereo frames waiting in the carry, always fewer than 2N.
  std::int32_t CarryFrames() const { return carryFrames_; }
  std::int32_t CarryBytes() const { return carryFrames_ * kBytesPerStereoFrame; }

  // Feeds one buffer and hands the samples on where they lie in it, in
  // order, to `pieces`:
  //   pieces.Piece(samples, first, count, completes): samples first ..
  //     first + count - 1 of the current frame, and whether the frame is
  //     complete with them (its last input frame, the partner of sample
  //     N - 1, has arrived). count is 0 only when that partner comes on its
  //     own. A piece with first == 0 starts a new frame.
  //   pieces.WholeFrames(samples, frames): `frames` (>= 1, int64_t) whole
  //     frames in a row, frame j from sample j * N of `samples` on.
  // The samples are valid for the duration of the call only. A negative byte
  // count is an empty buffer; the bytes of a trailing partial stereo frame
  // are ignored.
  template <typename Pieces>
  void FeedPieces(const void* samples, std::int64_t byteCount, Pieces& pieces);

  // Feeds one buffer and hands the completed frames on in order, a few at a
  // time, as arrays: onFrames(const int16_t* left, const int16_t* right,
  // int32_t count) gets `count` (1 .. kFramesTogether) frames, frame j at
  // left + j*N and right + j*N, valid for the duration of the call.
  template <typename OnFrames>
  void Feed(const void* samples, std::int64_t byteCount, OnFrames&& onFrames);

  static constexpr std::int64_t kBytesPerStereoFrame = DecimatedStereo::kBytesPerFrame;
  static constexpr std::int32_t kFramesTogether = 6;

 private:
  // Samples first .. first + count - 1 of the frame arrays from `samples`.
  void Decimate(DecimatedStereo samples, std::int64_t first, std::int64_t count);

  DecimateStereoFunction decimate_ = &DecimateStereo;
  std::int32_t frameLength_ = 0;
  std::int32_t carryFrames_ = 0;
  std::vector<std::int16_t> frameLeft_;
  std::vector<std::int16_t> frameRight_;
};

template <typename Pieces>
void FrameSplitter::FeedPieces(const void* samples, std::int64_t byteCount, Pieces& pieces) {
  if (frameLength_ <= 0) return;
  const auto* bytes = static_cast<const unsigned char*>(samples);
  const std::int64_t bufferFrames =
      (bytes == nullptr || byteCount <= 0) ? 0 : byteCount / kBytesPerStereoFrame;
  const std::int64_t inputPerFrame = 2 * std::int64_t{frameLength_};
  const std::int64_t carried = carryFrames_;
  const std::int64_t totalFrames = carried + bufferFrames;
  const std::int64_t frameCount = totalFrames / inputPerFrame;

  // Input frame x of the current frame (x even) gives decimated sample x / 2;
  // x counts from the start of the frame, so it is found at buffer frame
  // x - carried. The carried frames already gave their samples.
  const auto taken = [](std::int64_t inputFrames) { return (inputFrames + 1) / 2; };
  // The input from sample `first` of the frame starting at input frame
  // `frameStart` (in the same count) on.
  const auto from = [&](std::int64_t frameStart, std::int64_t first) {
    const std::int64_t at = frameStart + 2 * first - carried;
    return DecimatedStereo(bytes + at * kBytesPerStereoFrame, bufferFrames - at);
  };
  const auto piece = [&](std::int64_t frameStart, std::int64_t first, std::int64_t end,
                         bool completes) {
    // A frame whose samples have all arrived is complete only with the
    // partner of its last one, which may come on its own.
    if (end > first || completes) {
      pieces.Piece(from(frameStart, first), static_cast<std::int32_t>(first),
                   static_cast<std::int32_t>(end - first), completes);
    }
  };

  if (frameCount == 0) {
    piece(0, taken(carried), taken(totalFrames), false);
    carryFrames_ = static_cast<std::int32_t>(totalFrames);
    return;
  }
  std::int64_t wholeStart = 0;
  if (carried > 0) {
    // The rest of the frame begun in earlier buffers.
    piece(0, taken(carried), frameLength_, true);
    wholeStart = 1;
  }
  if (frameCount > wholeStart) {
    pieces.WholeFrames(from(wholeStart * inputPerFrame, 0), frameCount - wholeStart);
  }
  // What is left of the buffer (fewer than 2N frames) starts the next frame.
  const std::int64_t rest = totalFrames - frameCount * inputPerFrame;
  piece(frameCount * inputPerFrame, 0, taken(rest), false);
  carryFrames_ = static_cast<std::int32_t>(rest);
}

template <typename OnFrames>
void FrameSplitter::Feed(const void* samples, std::int64_t byteCount, OnFrames&& onFrames) {
  struct ToArrays {
    FrameSplitter& splitter;
    OnFrames& onFrames;

    void Piece(DecimatedStereo from, std::int32_t first, std::int32_t count, bool completes) {
      splitter.Decimate(from, first, count);
      if (completes) {
        onFrames(static_cast<const std::int16_t*>(splitter.frameLeft_.data()),
                 static_cast<const std::int16_t*>(splitter.frameRight_.data()), 1);
      }
    }
    void WholeFrames(DecimatedStereo from, std::int64_t frames) {
      const std::int64_t n = splitter.frameLength_;
      for (std::int64_t j = 0; j < frames; j += kFramesTogether) {
        const auto together =
            static_cast<std::int32_t>(std::min<std::int64_t>(kFramesTogether, frames - j));
        splitter.Decimate(from.From(j * n), 0, together * n);
        onFrames(static_cast<const std::int16_t*>(splitter.frameLeft_.data()),
                 static_cast<const std::int16_t*>(splitter.frameRight_.data()), together);
      }
    }
  };
  ToArrays toArrays{*this, onFrames};
  FeedPieces(samples, byteCount, toArrays);
}

}  // namespace tessaly
