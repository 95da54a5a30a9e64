// SPDX-License-Identifier: MIT
// Where the results of a command line go: the -o file, or one file per
// input and format in --output-dir.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

// `directory`/NAME.SUFFIX, NAME being the file name of `input`.
std::filesystem::path ResultPath(const std::filesystem::path& directory, const std::string& input,
                                 OutputFormat format);

// Every file the command line would write (-o, --output-dir, --sidecar),
// named as the user would name it; empty when the results go to standard
// output.
std::vector<std::string> PlannedOutputFiles(const CutOptions& options);

// Inputs of --output-dir whose result files would have the same names as
// those of an earlier input, each with the message it fails with; empty
// without --output-dir.
std::map<std::size_t, std::string> CollidingInputs(const CutOptions& options);

}  // namespace tessaly::cut
