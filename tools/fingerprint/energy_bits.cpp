// SPDX-License-Identifier: MIT
#include "tools/fingerprint/energy_bits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace tessaly::fingerprint {

Word WordOf(const Bands& previous, const Bands& current) {
  std::array<double, kBands - 1> margin{};
  Word word;
  for (std::size_t b = 0; b + 1 < kBands; ++b) {
    const double difference = (current[b] - current[b + 1]) - (previous[b] - previous[b + 1]);
    if (difference > 0.0) {
      word.bits |= 1u << b;
    }
    // Relative to the bands' energy, so the weak bits do not depend on the level.
    const double scale = current[b] + current[b + 1] + previous[b] + previous[b + 1];
    margin[b] = scale > 0.0 ? std::abs(difference) / scale : 0.0;
  }
  std::array<std::size_t, kBands - 1> order{};
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::partial_sort(order.begin(), order.begin() + 3, order.end(),
                    [&](std::size_t a, std::size_t b) { return margin[a] < margin[b]; });
  for (std::size_t i = 0; i < 3; ++i) {
    word.weakBits |= 1u << order[i];
  }
  return word;
}

}  // namespace tessaly::fingerprint
