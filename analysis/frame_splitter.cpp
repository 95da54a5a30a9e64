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

void FrameSplitter::Release() {
  frameLength_ = 0;
  carryFrames_ = 0;
  frameLeft_ = {};
  frameRight_ = {};
}

}  // namespace tessaly
