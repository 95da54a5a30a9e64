// SPDX-License-Identifier: MIT
// Repetition as evidence: a stretch that airs again in other recordings,
// with ends of its own, is a spot, unless where it airs says it is the
// programme's own (series titles and credits, news jingles, weather
// bumpers, idents): those sit, in every airing, against a long stretch
// that airs nowhere else, always on the same side (the episode after its
// titles, before its credits, around a bumper), while a spot moves about
// within its breaks and has other spots beside it somewhere.
#pragma once

#include <string>
#include <vector>

#include "tools/verification/break_decision.h"

namespace tessaly::verification {

struct RepetitionRules {
  // A spot, a promo or a trailer; shorter is a jingle or a sting, longer a
  // programme aired again.
  double shortestSpot = 5.0;
  double longestSpot = 120.0;
  // Another recurring stretch this near is its neighbour in a break.
  double neighbourGap = 3.0;
  // Material that airs nowhere else for this long beside it is programme.
  double programmeStretch = 120.0;
  // Log-odds per second of a stretch placed as a spot, and against a
  // break per second of one placed as the programme's. Chosen, not
  // searched: a 30 s spot that airs again gains as much as a clear edge
  // and a sold length together, and a title loses as much.
  double spotPerSecond = 0.15;
  double programmePerSecond = 0.15;
};

// One side of an airing: beside another recurring stretch, beside long
// material that airs nowhere else, or neither (the recording's end is too
// near, or a short stretch of one-off material lies between).
enum class Side { kRecurring, kProgramme, kUnknown };

struct AiringSides {
  Side before = Side::kUnknown;
  Side after = Side::kUnknown;
};

// The sides of the airing `span` in a recording of `duration` where
// `recurring` (sorted by start) are the stretches known to air elsewhere.
AiringSides SidesOf(const TimeSpan& span, const std::vector<TimeSpan>& recurring, double duration,
                    const RepetitionRules& rules);

enum class Placement { kSpot, kProgramme, kNone };

struct RecurringStretch {
  TimeSpan span;                     // in this recording
  std::vector<AiringSides> airings;  // here first, then each airing elsewhere
  std::vector<std::string> partners;  // where it aired elsewhere, "RECORDING@START", for the report
};

Placement PlacementOf(const RecurringStretch& stretch, const RepetitionRules& rules);

// Log-odds of a break per second of a recording `duration` long.
std::vector<double> RepetitionScores(const std::vector<RecurringStretch>& stretches,
                                     double duration, const RepetitionRules& rules);

}  // namespace tessaly::verification
