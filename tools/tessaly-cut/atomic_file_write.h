// Result files appear whole or not at all.
#pragma once

#include <filesystem>
#include <string>

namespace tessaly::cut {

// Writes `contents` to a temporary file next to `path` and renames it into
// place, so a failed run never leaves a partial result file behind. On
// failure returns false and sets `error`.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents,
                         std::string& error);

}  // namespace tessaly::cut
