// SPDX-License-Identifier: MIT
// The analysis frames of a stretch of 16-bit stereo PCM, taken apart once:
// every second stereo frame, left and right in arrays of their own, so a
// benchmark can feed the frame kernels directly.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/pcm_synthesis.h"

namespace tessaly::bench {

class DecimatedFrames {
 public:
  DecimatedFrames(const test::PcmBuilder& pcm, std::int32_t frameLength);

  std::int64_t Count() const { return count_; }
  const std::int16_t* Left(std::int64_t frame) const { return left_.data() + frame * length_; }
  const std::int16_t* Right(std::int64_t frame) const { return right_.data() + frame * length_; }

 private:
  std::int64_t length_;
  std::int64_t count_;
  std::vector<std::int16_t> left_;
  std::vector<std::int16_t> right_;
};

}  // namespace tessaly::bench
