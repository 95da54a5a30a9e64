// SPDX-License-Identifier: MIT
// The mode-10 finish pass: from silence events and channel states to the
// programme and commercial lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "detection/shared/analysis_results.h"
#include "detection/shared/candidate.h"
#include "detection/shared/scan_state.h"
#include "records/profile_entry.h"
#include "records/silence_event.h"

namespace tessaly::mode10 {

struct FinishSettings {
  std::int32_t stateSmoothingSpan = 7;
  std::int32_t scoreWeight = 9;
  bool rhythmRules = false;
};

// Smooths `channelStates` in place and appends the end marker to it, then
// scans the profiles (detection/shared/profile_scan.h). Replaces both result
// lists and the chosen profile; the result time adjustment is left to the
// caller.
void RunFinishPass(std::vector<std::int32_t>& channelStates, std::int64_t secondCount,
                   const std::vector<SilenceEvent>& silenceEvents, double peakBlockLevel,
                   const std::vector<ProfileEntry>& profiles, const FinishSettings& settings,
                   ScanState& scan, AnalysisResults& results);

// The pieces of the pass, callable on their own.

// Share of the gaps of an ascending boundary list (gaps of more than 1 s and
// at most 62 s) that fit the 15-second rhythm of spots.
double RhythmRatio(const std::vector<double>& boundaries);

// The candidate with the highest positive total (the earliest of equal
// ones); nothing when no total is positive.
std::optional<std::size_t> ChooseCandidate(const std::vector<Candidate>& candidates);

}  // namespace tessaly::mode10
