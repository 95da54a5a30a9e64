// SPDX-License-Identifier: MIT
// State of the profile scan that the finish passes share; it lasts from one
// Reset of the analyzer to the next.
#pragma once

#include <cstdint>

namespace tessaly {

struct ScanState {
  std::int32_t profileIndex = 0;        // next profile to try
  std::int32_t positiveScoreCount = 0;  // candidates with a positive segment score
  std::int32_t candidateLimit = 3;      // positive candidates after which the scan stops
  bool useChannelCues = false;          // mode 10: channel-state edges count as boundaries
  bool denseBoundaries = false;         // mode 11: no boundary gap above 600 s
};

}  // namespace tessaly
