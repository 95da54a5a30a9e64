// SPDX-License-Identifier: MIT
// Which words go into an index, and which words a query looks up. Only one
// word in eight is indexed, chosen by its value, so that both airings of a
// spot index the same words; a query also tries each word with its least
// certain bits flipped, since a codec's errors fall mostly on those.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fingerprint/fingerprint_format.h"

namespace tessaly::fingerprint {

inline bool Indexed(std::uint32_t word) {
  // A multiplicative hash spreads the chosen eighth over all patterns.
  return word != kQuietWord && ((word * 2654435761u) >> 29) == 0;
}

// The word and its variants with any of its weak bits flipped, those that
// are indexed.
std::vector<std::uint32_t> LookedUpVariants(std::uint32_t word, std::uint32_t weakBits);

}  // namespace tessaly::fingerprint
