// SPDX-License-Identifier: MIT
// tessaly-archive: list, show, forget, vacuum and check an archive of
// tessaly-cut --archive. Parsing and running are plain functions of the
// arguments and the two streams, so tests drive them without a process.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

namespace tessaly::archive {

// `arguments` excludes the program name; returns the exit code (0 done,
// 1 failed, 2 the archive failed its check).
int RunArchiveCommand(const std::vector<std::string_view>& arguments, std::ostream& out,
                      std::ostream& err);

}  // namespace tessaly::archive
