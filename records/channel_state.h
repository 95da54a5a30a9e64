// SPDX-License-Identifier: MIT
// Per-second channel states of mode 10.
#pragma once

#include <cstdint>

namespace tessaly {

enum ChannelState : std::int32_t {
  kUndecided = -1,
  kMono = 0,
  kStereo = 1,
  kUncorrelated = 2,
};

}  // namespace tessaly
