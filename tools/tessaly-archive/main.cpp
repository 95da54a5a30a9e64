// SPDX-License-Identifier: MIT
// tessaly-archive: looks after the archive that tessaly-cut --archive fills.
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/tessaly-archive/archive_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return tessaly::archive::RunArchiveCommand(arguments, std::cout, std::cerr);
}
