// SPDX-License-Identifier: MIT
// One result file that appears whole or not at all (see OutputFiles for
// what is done with links, devices and FIFOs).
#pragma once

#include <filesystem>
#include <string>

#include "tools/result/result.h"

namespace tessaly::cut {

// Writes `contents` to the file the user named `path` as a commit of its
// own; a failure's reason names `path`.
Outcome WriteFileAtomically(const std::filesystem::path& path, const std::string& contents);

}  // namespace tessaly::cut
