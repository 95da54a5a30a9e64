// SPDX-License-Identifier: MIT
// The manual page printed by --help and the --version line.
#pragma once

#include <string>

namespace tessaly::cut {

std::string HelpText();
std::string VersionText();

}  // namespace tessaly::cut
