// SPDX-License-Identifier: MIT
#include "tools/decode/hole_fill.h"

#include <algorithm>

namespace tessaly::cut {

void HoleFill::Schedule(std::int64_t rawPosition, std::int64_t frames) {
  if (frames <= 0) return;
  holes_.push_back({rawPosition, frames});
  scheduled_ += frames;
}

std::int64_t HoleFill::FramesBeforeNext(std::int64_t rawRead) const {
  if (holes_.empty()) return -1;
  return std::max<std::int64_t>(0, holes_.front().rawPosition - rawRead);
}

bool HoleFill::Due(std::int64_t rawRead) const {
  return !holes_.empty() && holes_.front().rawPosition <= rawRead;
}

std::size_t HoleFill::Emit(std::span<std::int16_t> interleaved) {
  if (holes_.empty()) return 0;
  Hole& hole = holes_.front();
  const auto frames = static_cast<std::size_t>(
      std::min<std::int64_t>(hole.frames, static_cast<std::int64_t>(interleaved.size() / 2)));
  for (std::size_t i = 0; i < 2 * frames; ++i) {
    if (repeated_.empty()) {
      interleaved[i] = 0;  // a hole before any audio: there is nothing to repeat
      continue;
    }
    interleaved[i] = repeated_[repeatOffset_];
    repeatOffset_ = (repeatOffset_ + 1) % repeated_.size();
  }
  hole.frames -= static_cast<std::int64_t>(frames);
  if (hole.frames == 0) {
    holes_.pop_front();
    repeatOffset_ = 0;
  }
  return frames;
}

void HoleFill::Remember(std::span<const std::int16_t> interleaved) {
  const std::size_t keep = 2 * kRepeatedFrames;
  if (interleaved.size() >= keep) {
    repeated_.assign(interleaved.end() - static_cast<std::ptrdiff_t>(keep), interleaved.end());
    return;
  }
  repeated_.insert(repeated_.end(), interleaved.begin(), interleaved.end());
  if (repeated_.size() > keep) {
    repeated_.erase(repeated_.begin(),
                    repeated_.begin() + static_cast<std::ptrdiff_t>(repeated_.size() - keep));
  }
}

}  // namespace tessaly::cut
