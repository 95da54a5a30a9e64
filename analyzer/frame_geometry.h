// SPDX-License-Identifier: MIT
// The frame geometry of a sample rate: a 20 ms analysis frame takes every
// second input stereo frame, so it holds N = trunc(rate / 50 + 0.5) / 2
// samples per channel (480 at 48000 Hz, 441 at 44100 Hz).
//
// Only the rates of PCM audio in use, 8000 Hz (telephony) to 384000 Hz, have
// a geometry. Outside them a frame holds too few samples for its window and
// levels to mean anything, or so many that its 32-bit sums of 16-bit samples
// could overflow (above 65536 samples, about 6.5 MHz) and a single Init would
// allocate without bound.
#pragma once

#include <cstdint>
#include <optional>

namespace tessaly {

inline constexpr std::uint32_t kLowestSampleRate = 8000;
inline constexpr std::uint32_t kHighestSampleRate = 384000;
// The longest frame whose sum of 16-bit samples stays within 32 bits.
inline constexpr std::int32_t kLongestFrame = 65536;

// N at a rate, in integers (the same as the formula above across the range).
constexpr std::int64_t FrameLengthAt(std::uint32_t sampleRate) {
  return (std::int64_t{sampleRate} * 2 + 50) / 100 / 2;
}
// Every accepted rate has a frame long enough for the window and short
// enough for the per-frame sums: the range alone guards the geometry.
static_assert(FrameLengthAt(kLowestSampleRate) >= 1);
static_assert(FrameLengthAt(kHighestSampleRate) <= kLongestFrame);

struct FrameGeometry {
  std::int32_t samplesPer20ms;  // input stereo frames per analysis frame
  std::int32_t frameLength;     // N, samples per channel of an analysis frame
  double inverseFrameLength;    // 1 / N
};

// Empty for a rate outside kLowestSampleRate..kHighestSampleRate.
std::optional<FrameGeometry> FrameGeometryFor(std::uint32_t sampleRate);

}  // namespace tessaly
