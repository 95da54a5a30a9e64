// SPDX-License-Identifier: MIT
// One result file that appears whole or not at all (see OutputFiles for
// what is done with links, devices and FIFOs).
#pragma once

#include <filesystem>
#include <string>

namespace tessaly::cut {

// Writes `contents` to the file the user named `path` as a commit of its
// own. On failure returns false and sets `error`, which names `path`.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents,
                         std::string& error);

}  // namespace tessaly::cut
