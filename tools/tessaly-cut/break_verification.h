// SPDX-License-Identifier: MIT
// --verify in tessaly-cut: measures the detection pass's evidence from the
// PCM on its way to the filter, then decides the breaks over the whole
// recording with the filter's segments as one cue among several.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/report/analysis_report.h"
#include "tools/verification/block_evidence.h"
#include "tools/verification/recording_verifier.h"

namespace tessaly::cut {

class BreakVerification {
 public:
  // `without` names cues to switch off (see verification::kCues).
  BreakVerification(std::uint32_t sampleRate, const std::vector<std::string>& without);

  // Interleaved 16-bit stereo, as delivered to the filter.
  void Add(std::span<const std::int16_t> interleaved) { evidence_.Add(interleaved); }
  // The same for audio on its way to the filter: copies it to `to` and
  // measures it on the same pass.
  void Copy(std::span<const std::int16_t> interleaved, std::int16_t* to) {
    evidence_.Copy(interleaved, to);
  }

  // Replaces the report's segments by the verified ones and says what changed.
  void Apply(AnalysisReport& report);

 private:
  verification::EvidenceCollector evidence_;
  verification::VerificationSettings settings_;
};

}  // namespace tessaly::cut
