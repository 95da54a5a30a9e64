// The whole verification of one recording: gaps from its levels, measured
// against its own loudness, then the break rules over the filter's segments.
#pragma once

#include <vector>

#include "verification/break_verifier.h"
#include "verification/level_features.h"
#include "verification/silence_gaps.h"

namespace tessaly::verification {

struct RecordingEvidence {
  std::vector<BlockLevels> blocks;
  double loudnessDb = -200.0;
  double durationSeconds = 0.0;
};

VerifiedSegments VerifyRecording(const std::vector<TimeSpan>& commercial,
                                 const RecordingEvidence& evidence, const GapRules& gapRules,
                                 const VerificationRules& rules);

}  // namespace tessaly::verification
