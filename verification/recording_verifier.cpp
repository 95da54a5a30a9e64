#include "verification/recording_verifier.h"

namespace tessaly::verification {

VerifiedSegments VerifyRecording(const std::vector<TimeSpan>& commercial,
                                 const RecordingEvidence& evidence, const GapRules& gapRules,
                                 const VerificationRules& rules) {
  const std::vector<SilenceGap> gaps =
      FindSilenceGaps(evidence.blocks, evidence.loudnessDb, gapRules);
  return VerifyBreaks(commercial, gaps, evidence.durationSeconds, rules);
}

}  // namespace tessaly::verification
