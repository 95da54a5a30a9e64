// SPDX-License-Identifier: MIT
// The fixed time base of every fingerprint: whatever the recording's rate,
// its sound is resampled to one mono rate first, so two airings of a spot at
// 44.1 and 48 kHz give words on the same grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly::fingerprint {

inline constexpr int kRate = 8000;            // Hz: the bands end at 2 kHz
inline constexpr std::size_t kWindow = 1024;  // 128 ms: long enough to ride over a shifted frame
inline constexpr std::size_t kHop = 128;      // 16 ms: a word every hop
inline constexpr std::size_t kBands = 33;     // 32 differences, one word
inline constexpr double kLowestHz = 300.0;
inline constexpr double kHighestHz = 2000.0;

inline constexpr double kHopSeconds = static_cast<double>(kHop) / kRate;

// A word stands for the two windows it compares; its time is the middle
// of the later one.
inline double WordSeconds(std::size_t word) {
  return (static_cast<double>((word + 1) * kHop) + static_cast<double>(kWindow) / 2.0) / kRate;
}

// The word of a near-silent window: silence has no spectrum to describe,
// and it is never looked up.
inline constexpr std::uint32_t kQuietWord = 0;

struct Fingerprint {
  std::vector<std::uint32_t> words;
  // Per word, its three least certain bits (the differences nearest zero),
  // which a query also tries flipped; not stored.
  std::vector<std::uint32_t> weakBits;
};

}  // namespace tessaly::fingerprint
