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

  // Feeds one buffer. A negative byte count is an empty buffer; the bytes of
  // a trailing partial stereo frame are ignored. The completed frames are
  // handed on in order, a few at a time: onFrames(const int16_t* left, const
  // int16_t* right, int32_t count) gets `count` (1 .. kFramesTogether) frames,
  // frame j at left + j*N and right + j*N, valid for the duration of the call.
  template <typename OnFrames>
  void Feed(const void* samples, std::int64_t byteCount, OnFrames&& onFrames);

  static constexpr std::int64_t kBytesPerStereoFrame = 4;
  static constexpr std::int32_t kFramesTogether = 4;

 private:
  static std::int16_t ReadSample(const unsigned char* bytes) {
    std::int16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

  DecimateStereoFunction decimate_ = &DecimateStereo;
  std::int32_t frameLength_ = 0;
  std::int32_t carryFrames_ = 0;
  std::vector<std::int16_t> frameLeft_;
  std::vector<std::int16_t> frameRight_;
};

template <typename OnFrames>
void FrameSplitter::Feed(const void* samples, std::int64_t byteCount, OnFrames&& onFrames) {
  if (frameLength_ <= 0) return;
  const auto* bytes = static_cast<const unsigned char*>(samples);
  const std::int64_t bufferFrames =
      (bytes == nullptr || byteCount <= 0) ? 0 : byteCount / kBytesPerStereoFrame;
  const std::int64_t inputPerFrame = 2 * std::int64_t{frameLength_};
  const std::int64_t carried = carryFrames_;
  const std::int64_t totalFrames = carried + bufferFrames;
  const std::int64_t frameCount = totalFrames / inputPerFrame;
  std::int16_t* left = frameLeft_.data();
  std::int16_t* right = frameRight_.data();

  // Input frame x of the current frame (x even) gives decimated sample x / 2;
  // x counts from the start of the frame, so it is found at buffer frame
  // x - carried. The carried frames already gave their samples.
  const auto taken = [](std::int64_t inputFrames) { return (inputFrames + 1) / 2; };
  // Samples first .. first + count - 1 of the frames starting at `frameStart`
  // (in the same count), from the buffer, which holds `available` frames from
  // the first one read. The partner of the last frame taken is read only when
  // the buffer has it.
  const auto decimate = [&](std::int64_t frameStart, std::int64_t first, std::int64_t count) {
    if (count <= 0) return;
    const std::int64_t from = frameStart + 2 * first - carried;
    const unsigned char* source = bytes + from * kBytesPerStereoFrame;
    const std::int64_t whole = 2 * count <= bufferFrames - from ? count : count - 1;
    decimate_(source, left + first, right + first, whole);
    if (whole < count) {
      left[first + whole] = ReadSample(source + 2 * whole * kBytesPerStereoFrame);
      right[first + whole] = ReadSample(source + 2 * whole * kBytesPerStereoFrame + 2);
    }
  };

  if (frameCount == 0) {
    decimate(0, taken(carried), taken(totalFrames) - taken(carried));
    carryFrames_ = static_cast<std::int32_t>(totalFrames);
    return;
  }

  for (std::int64_t j = 0; j < frameCount; j += kFramesTogether) {
    const auto together =
        static_cast<std::int32_t>(std::min<std::int64_t>(kFramesTogether, frameCount - j));
    // Only the first frame has samples from earlier buffers; the others follow
    // it in the buffer without a gap.
    const std::int64_t first = j == 0 ? taken(carried) : 0;
    decimate(j * inputPerFrame, first, std::int64_t{together} * frameLength_ - first);
    onFrames(static_cast<const std::int16_t*>(left), static_cast<const std::int16_t*>(right),
             together);
  }

  // What is left of the buffer (fewer than 2N frames) starts the next frame.
  const std::int64_t rest = totalFrames - frameCount * inputPerFrame;
  decimate(frameCount * inputPerFrame, 0, taken(rest));
  carryFrames_ = static_cast<std::int32_t>(rest);
}

}  // namespace tessaly
