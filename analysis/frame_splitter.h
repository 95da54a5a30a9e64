// Cuts a stream of interleaved 16-bit stereo PCM, delivered in buffers of any
// size, into analysis frames of N decimated samples per channel.
//
// Only every second input stereo frame is analysed, continuously across
// buffers, so N decimated samples cover 2N input frames (20 ms). Input frames
// that do not complete an analysis frame wait in the carry for the next
// buffer. However a stream is split into buffers, the frames are the same.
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
  // The carried stereo frames as they arrived (interleaved bytes), taken
  // apart only when they complete a frame.
  std::vector<unsigned char> carry_;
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
  const std::int64_t totalFrames = carryFrames_ + bufferFrames;
  const std::int64_t frameCount = totalFrames / inputPerFrame;

  const auto copyToCarry = [&](std::int64_t firstBufferFrame, std::int64_t count) {
    if (count <= 0) return;
    std::memcpy(carry_.data() + carryFrames_ * kBytesPerStereoFrame,
                bytes + firstBufferFrame * kBytesPerStereoFrame,
                static_cast<std::size_t>(count * kBytesPerStereoFrame));
    carryFrames_ += static_cast<std::int32_t>(count);
  };

  if (frameCount == 0) {
    copyToCarry(0, bufferFrames);
    return;
  }

  const std::int64_t carried = carryFrames_;
  std::int16_t* left = frameLeft_.data();
  std::int16_t* right = frameRight_.data();
  std::int64_t input = 0;  // index into the carry followed by the buffer
  for (std::int64_t j = 0; j < frameCount; j += kFramesTogether) {
    const auto together =
        static_cast<std::int32_t>(std::min<std::int64_t>(kFramesTogether, frameCount - j));
    // Only the first frame can start in the carry: every second carried
    // frame, from the oldest, up to the whole frame.
    const std::int32_t fromCarry = input < carried
                                       ? static_cast<std::int32_t>(std::min<std::int64_t>(
                                             frameLength_, (carried - input + 1) / 2))
                                       : 0;
    // (The carry has room for 2N frames, so the partner of its last frame
    // taken can be read even when it was never filled.)
    if (fromCarry > 0) decimate_(carry_.data(), left, right, fromCarry);
    input += 2 * std::int64_t{fromCarry};
    // The rest of these frames comes from the buffer, where they follow each
    // other without a gap.
    const std::int64_t rest = std::int64_t{together} * frameLength_ - fromCarry;
    decimate_(bytes + (input - carried) * kBytesPerStereoFrame, left + fromCarry, right + fromCarry,
              rest);
    input += 2 * rest;
    onFrames(static_cast<const std::int16_t*>(left), static_cast<const std::int16_t*>(right),
             together);
  }

  // The carry (fewer than 2N frames) was used up by the first frame; what is
  // left of the buffer becomes the new carry.
  const std::int64_t consumed = frameCount * inputPerFrame;
  carryFrames_ = 0;
  copyToCarry(consumed - carried, totalFrames - consumed);
}

}  // namespace tessaly
