// SPDX-License-Identifier: MIT
#include "tools/fingerprint/window_words.h"

#include "tools/fingerprint/energy_bits.h"

namespace tessaly::fingerprint {
namespace {

// A window whose tapered mean square lies below this (about -70 dB full
// scale before the taper, which keeps 3/8 of a steady sound's power) is
// silence or a codec's noise floor.
constexpr double kQuietMeanSquare = 0.375e-7;

}  // namespace

std::size_t AppendWindowWords(BandEnergies& bands, std::span<const float> mono,
                              std::optional<Bands>& previous, Fingerprint& into) {
  std::size_t at = 0;
  for (; at + kWindow <= mono.size(); at += kHop) {
    const Bands current = bands.Of(mono.subspan(at, kWindow));
    if (previous) {
      if (bands.TaperedMeanSquare() < kQuietMeanSquare) {
        into.words.push_back(kQuietWord);
        into.weakBits.push_back(0);
      } else {
        const Word word = WordOf(*previous, current);
        into.words.push_back(word.bits);
        into.weakBits.push_back(word.weakBits);
      }
    }
    previous = current;
  }
  return at;
}

}  // namespace tessaly::fingerprint
