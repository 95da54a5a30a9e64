// SPDX-License-Identifier: MIT
// The words of a stretch of mono sound at the fingerprint's rate: a window
// every hop, each word from the window's bands and the previous window's.
// The same for the whole recording at once or for blocks of it made side
// by side, as long as each block starts a hop before its first word's
// window (the window that word is compared with).
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "tools/fingerprint/band_energies.h"
#include "tools/fingerprint/fingerprint_format.h"

namespace tessaly::fingerprint {

// Appends a word for every whole window of `mono` that has a window before
// it (`previous`, or the first window of `mono`); returns how many samples
// the windows have stepped past, so the caller keeps the rest for the next.
std::size_t AppendWindowWords(BandEnergies& bands, std::span<const float> mono,
                              std::optional<Bands>& previous, Fingerprint& into);

}  // namespace tessaly::fingerprint
