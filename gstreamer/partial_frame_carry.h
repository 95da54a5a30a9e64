// SPDX-License-Identifier: MIT
// Joins the bytes of consecutive buffers into whole frames. Upstream may cut
// a stream anywhere (filesrc blocksize=4097 does), but the analyzer drops the
// bytes of a trailing partial frame in each buffer and would then read every
// later frame out of step. The carry keeps those bytes and completes the
// frame with the start of the next buffer, so that every split of the same
// bytes reaches the analyzer as the same frames.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessaly::gstreamer {

class PartialFrameCarry {
 public:
  // Frames of 16-bit stereo; up to kLargestFrame bytes are supported.
  static constexpr std::size_t kStereoFrameBytes = 4;
  static constexpr std::size_t kLargestFrame = 64;

  explicit PartialFrameCarry(std::size_t frameBytes = kStereoFrameBytes)
      : frameBytes_(std::clamp<std::size_t>(frameBytes, 1, kLargestFrame)) {}

  // Calls analyse(const std::uint8_t* data, std::size_t size) with whole
  // frames only: the frame that the carried bytes and the start of `bytes`
  // complete, then the whole frames that follow in `bytes`, directly from
  // its memory. What is left of `bytes` is carried to the next call.
  template <typename Analyse>
  void Feed(std::span<const std::uint8_t> bytes, Analyse&& analyse) {
    if (carried_ > 0) {
      const std::size_t taken = std::min(frameBytes_ - carried_, bytes.size());
      std::copy_n(bytes.begin(), taken, frame_.begin() + static_cast<std::ptrdiff_t>(carried_));
      carried_ += taken;
      bytes = bytes.subspan(taken);
      if (carried_ < frameBytes_) return;
      carried_ = 0;
      analyse(frame_.data(), frameBytes_);
    }
    const std::size_t whole = bytes.size() - bytes.size() % frameBytes_;
    if (whole > 0) analyse(bytes.data(), whole);
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(whole), bytes.end(), frame_.begin());
    carried_ = bytes.size() - whole;
  }

  // The bytes of the partial frame waiting for the next buffer.
  std::size_t Carried() const { return carried_; }
  // Forgets them: what comes next does not continue them (a flush, a new
  // stream or format, a discontinuity).
  void Clear() { carried_ = 0; }

 private:
  std::size_t frameBytes_;
  std::size_t carried_ = 0;
  std::array<std::uint8_t, kLargestFrame> frame_{};
};

}  // namespace tessaly::gstreamer
