// The mode-11 finish pass: from silence events to the programme and
// commercial lists.
#pragma once

#include <cstdint>
#include <vector>

#include "analyzer/records.h"
#include "detection/scan_state.h"

namespace tessaly::mode11 {

struct FinishSettings {
  std::int32_t scoreWeight = 9;
  double segmentLengthLimit = 115.0;
  bool overrideLimitActive = false;
  bool variantFlag11 = false;
  std::int32_t lengthClass = 15;
  double blockSeconds = 0.02;
};

// Replaces both result lists and the chosen profile; the result time
// adjustment is left to the caller.
void RunFinishPass(const std::vector<SilenceEvent>& silenceEvents, std::int64_t frameCount,
                   const std::vector<ProfileEntry>& profiles, const FinishSettings& settings,
                   ScanState& scan, AnalysisResults& results);

}  // namespace tessaly::mode11
