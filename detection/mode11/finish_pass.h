// SPDX-License-Identifier: MIT
// The mode-11 finish pass: from silence events to the programme and
// commercial lists.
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

namespace tessaly::mode11 {

struct FinishSettings {
  std::int32_t scoreWeight = 9;
  double segmentLengthLimit = 115.0;
  bool overrideLimitActive = false;
  bool longPieceRule = false;
  std::int32_t lengthClass = 15;
  double blockSeconds = 0.02;
};

// Replaces both result lists and the chosen profile; the result time
// adjustment is left to the caller.
void RunFinishPass(const std::vector<SilenceEvent>& silenceEvents, std::int64_t frameCount,
                   const std::vector<ProfileEntry>& profiles, const FinishSettings& settings,
                   ScanState& scan, AnalysisResults& results);

// Share of the counted gaps (0.2 s < gap <= 62 s) of a boundary list that
// are as long as a typical spot (more than 13 s).
double RhythmRatio(const std::vector<double>& boundaries);

// The candidate with the highest total, the earliest of equals. With two or
// more candidates the first non-zero total, less 0.1, is the bar to beat, so
// even all-negative totals yield a choice; a lone candidate needs a positive
// total. Nothing when no candidate clears the bar.
std::optional<std::size_t> ChooseCandidate(const std::vector<Candidate>& candidates);

}  // namespace tessaly::mode11
