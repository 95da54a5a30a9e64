#include "analyzer/frame_geometry.h"

#include <cmath>

namespace tessaly {

std::optional<FrameGeometry> FrameGeometryFor(std::uint32_t sampleRate) {
  if (sampleRate < kLowestSampleRate || sampleRate > kHighestSampleRate) return std::nullopt;
  // The range check keeps the result far inside 32 bits; the checks below
  // keep the frame within what the per-frame sums can hold.
  const double samplesPer20ms = std::trunc(static_cast<double>(sampleRate) / 50 + 0.5);
  const auto frames = static_cast<std::int32_t>(samplesPer20ms);
  const std::int32_t frameLength = frames / 2;
  if (frameLength < 1 || frameLength > kLongestFrame) return std::nullopt;
  return FrameGeometry{frames, frameLength, 1.0 / frameLength};
}

}  // namespace tessaly
