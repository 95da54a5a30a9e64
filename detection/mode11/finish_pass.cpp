#include "detection/mode11/finish_pass.h"

namespace tessaly::mode11 {

void RunFinishPass(const std::vector<SilenceEvent>& /*silenceEvents*/, std::int64_t /*frameCount*/,
                   const std::vector<ProfileEntry>& /*profiles*/, const FinishSettings& /*settings*/,
                   ScanState& scan, AnalysisResults& results) {
  scan.useChannelCues = false;
  results.programme.clear();
  results.commercial.clear();
  results.chosenProfile = -1;
}

}  // namespace tessaly::mode11
