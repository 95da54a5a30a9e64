// SPDX-License-Identifier: MIT
// The OPTIONS section of --help (and so of the man page), made from the rows.
#pragma once

#include <string>

#include "tools/tessaly-cut/option_row.h"

namespace tessaly::cut {

// "-j, --jobs N": the line that introduces `row` in --help.
std::string OptionHeading(const OptionRow& row);

// Every row's heading at column 4 and its paragraph under it at column 8.
std::string OptionsHelp();

}  // namespace tessaly::cut
