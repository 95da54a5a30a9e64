// SPDX-License-Identifier: MIT
// Splitting a file path into drive, directory, base name and extension, the
// way the Windows C runtime's _splitpath does, for any path length.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::platform {

struct PathParts {
  std::string drive;      // "C:" or empty
  std::string directory;  // with its trailing separator, or empty
  std::string baseName;   // file name without extension
  std::string extension;  // with its leading dot, or empty
};

// Both '/' and '\\' separate directories. A drive ("X:") is recognised only
// when `windowsDrives` is set, since ':' is an ordinary character on POSIX.
PathParts SplitPath(std::string_view path, bool windowsDrives);

}  // namespace tessaly::platform
