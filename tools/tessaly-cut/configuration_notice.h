// SPDX-License-Identifier: MIT
// What -v says about the configuration file mode 11 reads next to the
// filter module: the filter reads it only when it is a regular file and
// otherwise uses its built-in table.
#pragma once

#include <filesystem>
#include <string>

namespace tessaly::cut {

inline constexpr const char* kConfigurationFileName = "Pentrio.cfg";

// For example "mode 11 reads its settings from /opt/t/Pentrio.cfg" or
// "mode 11 uses its built-in table (/opt/t/Pentrio.cfg is a directory, not a
// regular file)".
std::string ConfigurationNotice(const std::filesystem::path& moduleDirectory);

}  // namespace tessaly::cut
