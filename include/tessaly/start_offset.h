// SPDX-License-Identifier: MIT
// The start offset a host hands ICutAnalyzerControl::SetStartOffset. It is
// given in 100-ns units; the filter keeps whole tenths of a second, truncated
// toward zero, as a signed 32-bit count (the low 32 bits of the tenths).
#pragma once

#include <cmath>
#include <cstdint>

namespace tessaly {

inline constexpr std::int64_t kStartOffsetUnitsPerTenth = 1'000'000;

// The offsets, in seconds, that the 32-bit count of tenths holds.
inline constexpr double kSmallestStartOffsetSeconds = -214748364.8;
inline constexpr double kLargestStartOffsetSeconds = 214748364.7;

// SetStartOffset's argument for `seconds`: the nearest 100-ns unit.
inline std::int64_t StartOffsetUnits(double seconds) {
  return std::llround(seconds * 1e7);
}

// The offset in seconds the filter applies for `units`.
inline double KeptStartOffsetSeconds(std::int64_t units) {
  return static_cast<std::int32_t>(units / kStartOffsetUnitsPerTenth) / 10.0;
}

// Whether `seconds` keeps its whole tenths in the count rather than wrapping
// round (214748364.75 still does: its tenths are truncated to ...364.7).
inline bool StartOffsetFits(double seconds) {
  // Beyond this the units would overflow 64 bits; far beyond the range anyway.
  if (!(std::fabs(seconds) <= 1.0e9)) {
    return false;
  }
  const std::int64_t tenths = StartOffsetUnits(seconds) / kStartOffsetUnitsPerTenth;
  return tenths >= INT32_MIN && tenths <= INT32_MAX;
}

}  // namespace tessaly
