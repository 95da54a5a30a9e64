// Where --output-dir puts the result files of an input.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

// `directory`/NAME.SUFFIX, NAME being the file name of `input`.
std::filesystem::path ResultPath(const std::filesystem::path& directory, const std::string& input,
                                 OutputFormat format);

// Inputs of --output-dir whose result files would have the same names as
// those of an earlier input, each with the message it fails with; empty
// without --output-dir.
std::map<std::size_t, std::string> CollidingInputs(const CutOptions& options);

}  // namespace tessaly::cut
