#include "analysis/frame_splitter.h"

namespace tessaly {

void FrameSplitter::Allocate(std::int32_t frameLength) {
  frameLength_ = frameLength;
  const auto carryCapacity = static_cast<std::size_t>(2 * frameLength);
  carryLeft_.assign(carryCapacity, 0);
  carryRight_.assign(carryCapacity, 0);
  frameLeft_.assign(static_cast<std::size_t>(frameLength), 0);
  frameRight_.assign(static_cast<std::size_t>(frameLength), 0);
  carryFrames_ = 0;
}

void FrameSplitter::Release() {
  frameLength_ = 0;
  carryFrames_ = 0;
  carryLeft_ = {};
  carryRight_ = {};
  frameLeft_ = {};
  frameRight_ = {};
}

}  // namespace tessaly
