// SPDX-License-Identifier: MIT
// Refuses, before anything is read, to write a result over one of the
// inputs: files are compared by device and inode, so neither another name,
// a hard link nor a symbolic link hides that an output is an input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/result/result.h"

namespace tessaly::cut {

// The standard input's name on the command line.
inline constexpr std::string_view kStandardInputName = "-";

// Fails, naming the output and the input it would overwrite, when an output
// is an input. Names that do not exist (yet) match nothing.
// When `resultsOnStandardOutput`, standard output counts as an output if it
// is a regular file (`tessaly-cut rec.ts >> rec.ts`).
Outcome CheckNoOutputIsAnInput(const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs,
                               bool resultsOnStandardOutput);

}  // namespace tessaly::cut
