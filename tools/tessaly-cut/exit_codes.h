// SPDX-License-Identifier: MIT
// tessaly-cut's exit codes.
#pragma once

namespace tessaly::cut {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitFailed = 2;  // every input failed, or the command line is wrong

}  // namespace tessaly::cut
