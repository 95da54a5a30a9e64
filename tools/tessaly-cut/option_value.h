// SPDX-License-Identifier: MIT
// Reading one option's value into CutOptions, as its row says.
#pragma once

#include <string_view>

#include "tools/result/result.h"
#include "tools/tessaly-cut/option_row.h"

namespace tessaly::cut {

// Sets `row`'s field from `value`, or says what is wrong with it; `spelled`
// is the name as given ("-j" or "--jobs"), which the message repeats.
Outcome ApplyOptionValue(const OptionRow& row, std::string_view spelled, std::string_view value,
                         CutOptions& options);

// The words a bad value of `row` is told with, after its name.
std::string ExpectedValue(const OptionRow& row);

}  // namespace tessaly::cut
