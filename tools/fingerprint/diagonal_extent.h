// SPDX-License-Identifier: MIT
// How far two fingerprints agree along one alignment: from a place where
// they are known to agree, outwards while the share of differing bits stays
// low, with each end put where the sound changes from shared to not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tessaly::fingerprint {

struct ExtentRules {
  // Bits of 32 that may differ, averaged over `smoothing` words, for the
  // two to still agree (unrelated sound differs in 16).
  double agreeingBits = 10.0;
  std::size_t smoothing = 31;  // about half a second
  // Words on each side of a coarse end within which its exact place is sought.
  std::size_t endSearch = 24;
};

// Word a[i] lines up with b[i + offset]; `from` and `to` are the words of a
// between which they are known to agree.
struct Alignment {
  std::int64_t offset = 0;
  std::size_t from = 0;
  std::size_t to = 0;
};

// The words of `a` that agree with `b`: [first, last). Empty when they do
// not agree around the given place.
struct Extent {
  std::size_t first = 0;
  std::size_t last = 0;
  double differingBits = 0.0;  // mean over the extent
};

std::optional<Extent> AgreeingExtent(std::span<const std::uint32_t> a,
                                     std::span<const std::uint32_t> b, const Alignment& alignment,
                                     const ExtentRules& rules);

}  // namespace tessaly::fingerprint
