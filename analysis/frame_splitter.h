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
  // a trailing partial stereo frame are ignored. For every completed frame,
  // in order, calls onFrame(const int16_t* left, const int16_t* right), each
  // pointing at N samples valid for the duration of the call.
  template <typename OnFrame>
  void Feed(const void* samples, std::int64_t byteCount, OnFrame&& onFrame);

  static constexpr std::int64_t kBytesPerStereoFrame = 4;

 private:
  static std::int16_t ReadSample(const unsigned char* bytes) {
    std::int16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

  std::int32_t frameLength_ = 0;
  std::int32_t carryFrames_ = 0;
  std::vector<std::int16_t> carryLeft_;
  std::vector<std::int16_t> carryRight_;
  std::vector<std::int16_t> frameLeft_;
  std::vector<std::int16_t> frameRight_;
};

template <typename OnFrame>
void FrameSplitter::Feed(const void* samples, std::int64_t byteCount, OnFrame&& onFrame) {
  if (frameLength_ <= 0) return;
  const auto* bytes = static_cast<const unsigned char*>(samples);
  const std::int64_t bufferFrames =
      (bytes == nullptr || byteCount <= 0) ? 0 : byteCount / kBytesPerStereoFrame;
  const std::int64_t inputPerFrame = 2 * std::int64_t{frameLength_};
  const std::int64_t totalFrames = carryFrames_ + bufferFrames;
  const std::int64_t frameCount = totalFrames / inputPerFrame;

  const auto copyToCarry = [&](std::int64_t firstBufferFrame, std::int64_t count) {
    // Local pointers and count keep this loop free of member updates, so it
    // can be vectorised.
    std::int16_t* left = carryLeft_.data() + carryFrames_;
    std::int16_t* right = carryRight_.data() + carryFrames_;
    const unsigned char* first = bytes + firstBufferFrame * kBytesPerStereoFrame;
    for (std::int64_t k = 0; k < count; ++k) {
      left[k] = ReadSample(first + k * kBytesPerStereoFrame);
      right[k] = ReadSample(first + k * kBytesPerStereoFrame + 2);
    }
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
  for (std::int64_t j = 0; j < frameCount; ++j) {
    // Only the first frame can start in the carry: every second carried
    // frame, from the oldest, up to the whole frame.
    const std::int32_t fromCarry = input < carried
                                       ? static_cast<std::int32_t>(std::min<std::int64_t>(
                                             frameLength_, (carried - input + 1) / 2))
                                       : 0;
    if (fromCarry > 0) {
      const std::int16_t* carriedLeft = carryLeft_.data() + input;
      const std::int16_t* carriedRight = carryRight_.data() + input;
      for (std::int32_t k = 0; k < fromCarry; ++k) {
        left[k] = carriedLeft[2 * k];
        right[k] = carriedRight[2 * k];
      }
    }
    const std::int32_t i = fromCarry;
    input += 2 * std::int64_t{fromCarry};
    // The rest of the frame comes from the buffer: a branch-free loop.
    const unsigned char* frame = bytes + (input - carried) * kBytesPerStereoFrame;
    for (std::int32_t k = 0; k < frameLength_ - i; ++k) {
      left[i + k] = ReadSample(frame + 2 * k * kBytesPerStereoFrame);
      right[i + k] = ReadSample(frame + 2 * k * kBytesPerStereoFrame + 2);
    }
    input += 2 * std::int64_t{frameLength_ - i};
    onFrame(static_cast<const std::int16_t*>(left), static_cast<const std::int16_t*>(right));
  }

  // The carry (fewer than 2N frames) was used up by the first frame; what is
  // left of the buffer becomes the new carry.
  const std::int64_t consumed = frameCount * inputPerFrame;
  carryFrames_ = 0;
  copyToCarry(consumed - carried, totalFrames - consumed);
}

}  // namespace tessaly
