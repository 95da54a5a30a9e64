// SPDX-License-Identifier: MIT
// A quiet block (mode 10) or frame (mode 11) that passed one profile's test.
#pragma once

#include <cstdint>

namespace tessaly {

struct SilenceEvent {
  double timeSeconds = 0.0;
  std::int32_t profileId = 0;

  friend bool operator==(const SilenceEvent&, const SilenceEvent&) = default;
};

}  // namespace tessaly
