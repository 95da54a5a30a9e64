// SPDX-License-Identifier: MIT
// Repetition as evidence: a stretch that airs again in other recordings,
// with ends of its own, is a spot, unless where it airs says it is the
// programme's own (series titles and credits, news jingles, weather
// bumpers, idents): those sit, in every airing, against a long stretch
// that airs nowhere else, always on the same side (the episode after its
// titles, before its credits, around a bumper), while a spot moves about
// within its breaks and has other spots beside it somewhere.
#pragma once

#include <cstddef>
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
  // Airings (this one among them) before the sides may say "programme":
  // a spot that happened to open its break twice is not a title.
  std::size_t placedByAirings = 3;
  // Log-odds per second of a stretch placed as a spot, and against a
  // break per second of one placed as the programme's (chosen on the
  // week style's design seeds).
  double spotPerSecond = 0.8;
  double programmePerSecond = 3.0;
  // Once this many stretches of a recording air again as spots, in at
  // least this many other recordings, its channel's spots are known to
  // recur: a second that airs nowhere else is then likelier programme (a
  // break's one-off spots sit among others that recur).
  std::size_t knownChannel = 6;
  std::size_t knownRecordings = 2;
  double unrepeatedPerSecond = 0.4;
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
  TimeSpan span;                      // in this recording
  std::vector<AiringSides> airings;   // here first, then each airing elsewhere
  std::vector<std::string> partners;  // where it aired elsewhere, "RECORDING@START", for the report
};

Placement PlacementOf(const RecurringStretch& stretch, const RepetitionRules& rules);

// Log-odds of a break per second of a recording `duration` long whose
// stretches air again in `otherRecordings` other recordings.
std::vector<double> RepetitionScores(const std::vector<RecurringStretch>& stretches,
                                     double duration, std::size_t otherRecordings,
                                     const RepetitionRules& rules);

}  // namespace tessaly::verification
