// SPDX-License-Identifier: MIT
#include "platform/path_parts.h"

namespace tessaly::platform {

PathParts SplitPath(std::string_view path, bool windowsDrives) {
  PathParts parts;
  if (windowsDrives && path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  const auto lastSeparator = path.find_last_of("/\\");
  std::string_view name = path;
  if (lastSeparator != std::string_view::npos) {
    parts.directory = std::string(path.substr(0, lastSeparator + 1));
    name = path.substr(lastSeparator + 1);
  }
  // A leading dot alone ("." or ".profile") is part of the name, not an extension.
  const auto dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot != 0) {
    parts.baseName = std::string(name.substr(0, dot));
    parts.extension = std::string(name.substr(dot));
  } else {
    parts.baseName = std::string(name);
  }
  return parts;
}

}  // namespace tessaly::platform
