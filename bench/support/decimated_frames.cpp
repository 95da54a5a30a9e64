// SPDX-License-Identifier: MIT
#include "bench/support/decimated_frames.h"

namespace tessaly::bench {

DecimatedFrames::DecimatedFrames(const test::PcmBuilder& pcm, std::int32_t frameLength)
    : length_(frameLength), count_(pcm.FrameCount() / (2 * std::int64_t{frameLength})) {
  const std::int16_t* samples = pcm.Samples().data();
  left_.resize(static_cast<std::size_t>(count_ * length_));
  right_.resize(left_.size());
  for (std::size_t i = 0; i < left_.size(); ++i) {
    left_[i] = samples[4 * i];
    right_[i] = samples[4 * i + 1];
  }
}

}  // namespace tessaly::bench
