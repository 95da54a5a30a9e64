// SPDX-License-Identifier: MIT
// Mode 11: making a programme/commercial split plausible for a television
// recording, and scoring it.
#pragma once

#include <cstdint>

#include "records/result_record.h"

namespace tessaly::mode11 {

struct ScoringSettings {
  bool overrideLimitActive = false;  // skips the short-block and long-block rules
  bool longPieceRule = false;        // commercial blocks of long pieces become programme
  std::int32_t lengthClass = 15;     // with 16 a dense boundary structure costs a point
};

// Rewrites both lists in place (the piece count of each record counts its pieces)
// and returns the segment score: the commercial share of the recording of
// `secondCount` seconds, damped when the share is implausibly large. A
// recording without a whole second scores 0.
double ScoreCandidate(ResultList& programme, ResultList& commercial, std::int64_t secondCount,
                      bool denseBoundaries, const ScoringSettings& settings);

}  // namespace tessaly::mode11
