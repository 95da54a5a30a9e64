// SPDX-License-Identifier: MIT
// One 32-bit word per hop: bit b says whether the energy step from band b
// to band b+1 grew or shrank since the previous window. Only the signs of
// differences of differences count, so a change of level, a slow
// compressor or a codec's small errors leave most bits as they were.
#pragma once

#include <cstdint>

#include "tools/fingerprint/band_energies.h"

namespace tessaly::fingerprint {

struct Word {
  std::uint32_t bits = 0;
  std::uint32_t weakBits = 0;  // the three bits whose differences were nearest zero
};

Word WordOf(const Bands& previous, const Bands& current);

}  // namespace tessaly::fingerprint
