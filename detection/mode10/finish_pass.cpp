#include "detection/mode10/finish_pass.h"

namespace tessaly::mode10 {

// Interim: chooses nothing until the profile scan lands.
void RunFinishPass(std::vector<std::int32_t>& channelStates, std::int64_t /*secondCount*/,
                   const std::vector<SilenceEvent>& /*silenceEvents*/, double /*peakBlockLevel*/,
                   const std::vector<ProfileEntry>& /*profiles*/, const FinishSettings& /*settings*/,
                   ScanState& /*scan*/, AnalysisResults& results) {
  channelStates.push_back(8);
  results.programme.clear();
  results.commercial.clear();
  results.chosenProfile = -1;
}

}  // namespace tessaly::mode10
