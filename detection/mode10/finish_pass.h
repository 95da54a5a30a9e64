// The mode-10 finish pass: from silence events and channel states to the
// programme and commercial lists.
#pragma once

#include <cstdint>
#include <vector>

#include "analyzer/records.h"
#include "detection/scan_state.h"

namespace tessaly::mode10 {

struct FinishSettings {
  std::int32_t stateSmoothingSpan = 7;
  std::int32_t scoreWeight = 9;
  bool variantFlag = false;
};

// Smooths `channelStates` in place and appends the end marker 8 to it.
// Replaces both result lists and the chosen profile; the result time
// adjustment is left to the caller.
void RunFinishPass(std::vector<std::int32_t>& channelStates, std::int64_t secondCount,
                   const std::vector<SilenceEvent>& silenceEvents, double peakBlockLevel,
                   const std::vector<ProfileEntry>& profiles, const FinishSettings& settings,
                   ScanState& scan, AnalysisResults& results);

}  // namespace tessaly::mode10
