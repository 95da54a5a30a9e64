// State of the profile scan that the finish passes share, and the lists a
// finish pass leaves behind.
#pragma once

#include <cstdint>

#include "analyzer/records.h"

namespace tessaly {

struct ScanState {
  std::int32_t profileIndex = 0;        // next profile to try
  std::int32_t positiveScoreCount = 0;  // candidates with a positive segment score
  std::int32_t candidateLimit = 3;      // positive candidates after which the scan stops
  bool useChannelCues = false;          // mode 10: channel-state edges count as boundaries
  bool denseBoundaries = false;         // mode 11: no boundary gap above 600 s
};

struct AnalysisResults {
  ResultList programme;
  ResultList commercial;
  std::int32_t chosenProfile = -1;
};

}  // namespace tessaly
