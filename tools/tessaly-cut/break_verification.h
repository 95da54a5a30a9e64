// --verify in tessaly-cut: measures the verification evidence from the PCM
// on its way to the filter, then checks the filter's segments against it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/report/analysis_report.h"
#include "verification/break_verifier.h"
#include "verification/level_features.h"
#include "verification/silence_gaps.h"

namespace tessaly::cut {

class BreakVerification {
 public:
  // `without` names rules to switch off (see kVerificationRuleNames).
  BreakVerification(std::uint32_t sampleRate, const std::vector<std::string>& without);

  // Interleaved 16-bit stereo, as delivered to the filter.
  void Add(std::span<const std::int16_t> interleaved) { levels_.Add(interleaved); }
  // The same for audio on its way to the filter: copies it to `to` and
  // measures it on the same pass.
  void Copy(std::span<const std::int16_t> interleaved, std::int16_t* to) {
    levels_.Copy(interleaved, to);
  }

  // Replaces the report's segments by the verified ones and says what changed.
  void Apply(AnalysisReport& report);

 private:
  verification::LevelFeatureCollector levels_;
  verification::GapRules gapRules_;
  verification::VerificationRules rules_;
};

}  // namespace tessaly::cut
