// SPDX-License-Identifier: MIT
// Times as text with a fixed number of decimals, for the formats that other
// tools write that way (edit lists, CSV).
#pragma once

#include <string>

namespace tessaly::cut {

// `value` rounded to `decimals` places, always with that many ("509.20");
// never "-0.00".
std::string FormatFixed(double value, int decimals);

}  // namespace tessaly::cut
