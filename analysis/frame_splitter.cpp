// SPDX-License-Identifier: MIT
#include "analysis/frame_splitter.h"

namespace tessaly {

void FrameSplitter::Allocate(std::int32_t frameLength) {
  frameLength_ = frameLength;
  decimate_ = DecimateStereoFor(DetectInstructionSet());
  const auto frameCapacity = static_cast<std::size_t>(kFramesTogether) * frameLength;
  frameLeft_.assign(frameCapacity, 0);
  frameRight_.assign(frameCapacity, 0);
  carryFrames_ = 0;
}

void FrameSplitter::Decimate(DecimatedStereo samples, std::int64_t first, std::int64_t count) {
  // The partner of the last sample is read only when the buffer has it.
  const std::int64_t whole = samples.HasWithPartners(0, count) ? count : count - 1;
  decimate_(samples.FrameOf(0), frameLeft_.data() + first, frameRight_.data() + first, whole);
  if (whole < count) {
    frameLeft_[static_cast<std::size_t>(first + whole)] = samples.Left(whole);
    frameRight_[static_cast<std::size_t>(first + whole)] = samples.Right(whole);
  }
}

void FrameSplitter::Release() {
  frameLength_ = 0;
  carryFrames_ = 0;
  frameLeft_ = {};
  frameRight_ = {};
}

}  // namespace tessaly
