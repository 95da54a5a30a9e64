// SPDX-License-Identifier: MIT
#include "analyzer/frame_geometry.h"

#include <cmath>

namespace tessaly {

std::optional<FrameGeometry> FrameGeometryFor(std::uint32_t sampleRate) {
  if (sampleRate < kLowestSampleRate || sampleRate > kHighestSampleRate) return std::nullopt;
  // Within the range the frame is 1 to kLongestFrame samples long (checked
  // at compile time in the header), so nothing below can overflow.
  const double samplesPer20ms = std::trunc(static_cast<double>(sampleRate) / 50 + 0.5);
  const auto frames = static_cast<std::int32_t>(samplesPer20ms);
  const std::int32_t frameLength = frames / 2;
  return FrameGeometry{frames, frameLength, 1.0 / frameLength};
}

}  // namespace tessaly
