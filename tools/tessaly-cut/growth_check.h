// SPDX-License-Identifier: MIT
// Whether a recording was still being written while it was analysed, so
// that a result of only its beginning is not taken for the whole.
#pragma once

#include <chrono>

#include "tools/decode/input_source.h"

namespace tessaly::cut {

// A recorder writes every fraction of a second: a recording last changed
// this recently is looked at once more after kGrowthSecondLook.
inline constexpr std::chrono::milliseconds kRecentlyWritten{1500};
inline constexpr std::chrono::milliseconds kGrowthSecondLook{500};

// True when `source` (its pieces, or a VDR recording's next piece) holds
// more bytes now than when it was opened, or does so shortly after if it was
// written to just now.
bool GrewWhileRead(const InputSource& source);

}  // namespace tessaly::cut
