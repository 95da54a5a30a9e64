// SPDX-License-Identifier: MIT
// Where --cut and --chapters-into put the recordings they make: the file
// the option names, or with --sidecar beside the recording:
//
//   --cut            NAME.cut.EXT       EXT the recording's own extension
//   --chapters-into  NAME.chapters.mkv  Matroska holds chapters and any stream
//
// "The Matrix.ts" gets "The Matrix.cut.ts"; the recording itself is never
// one of them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

std::optional<std::filesystem::path> CutRecordingPath(const CutOptions& options,
                                                      const std::string& input);
std::optional<std::filesystem::path> ChapteredRecordingPath(const CutOptions& options,
                                                            const std::string& input);

// Both of the above for every input, as far as the command line asks for them.
std::vector<std::string> PlannedRemuxedFiles(const CutOptions& options);

}  // namespace tessaly::cut
