// SPDX-License-Identifier: MIT
#include "tools/fingerprint/indexed_words.h"

namespace tessaly::fingerprint {

std::vector<std::uint32_t> LookedUpVariants(std::uint32_t word, std::uint32_t weakBits) {
  std::vector<std::uint32_t> variants;
  if (word == kQuietWord) {
    return variants;
  }
  // Every subset of the weak bits, the empty one (the word itself) last.
  for (std::uint32_t subset = weakBits;; subset = (subset - 1) & weakBits) {
    const std::uint32_t variant = word ^ subset;
    if (Indexed(variant)) {
      variants.push_back(variant);
    }
    if (subset == 0) {
      break;
    }
  }
  return variants;
}

}  // namespace tessaly::fingerprint
