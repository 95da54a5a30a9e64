// SPDX-License-Identifier: MIT
// The options of tessaly-cut, one row each, in the order --help lists them.
#pragma once

#include <span>
#include <string_view>

#include "tools/tessaly-cut/option_row.h"

namespace tessaly::cut {

std::span<const OptionRow> OptionRows();

// The row spelled `name` ("--jobs" or "-j"), or null.
const OptionRow* FindOption(std::string_view name);

}  // namespace tessaly::cut
