// SPDX-License-Identifier: MIT
// Where the decision leaves out part of a filter segment, that part stays a
// break unless the sound gives evidence of programme. Its item edges may be
// missing or weak (a fade into noise, dither, a hard cut, the neighbour
// smeared into the gap), and promos, idents and billboards at a break's
// edges are not of a sold length: neither says it is programme. Its sound,
// measured against this recording's own programme, does.
#pragma once

#include <vector>

#include "tools/verification/break_decision.h"

namespace tessaly::verification {

struct ExtentRules {
  // A left-out part is kept where its seconds score, on average, this much
  // above the recording's typical programme second (the median of the
  // seconds outside the filter's segments), in the seconds' log-odds. The
  // seconds' scores are fitted across channels, and on a channel whose
  // spots are levelled like its programme even its breaks score as
  // programme; against the recording's own programme they still stand
  // out. Chosen on the design styles' left-out parts: at 0.15 the parts
  // kept are breaks about seven seconds in eight, at 0.20 all of them but
  // half as many; at 0.10 a comedy's and a film's scenes come back too.
  double aboveProgramme = 0.15;
  double shortestPart = 1.0;  // shorter slivers are the two ends' disagreement
};

// The parts of the filter's segments the decided breaks leave out whose
// sound is unlike the recording's programme, in time order.
std::vector<TimeSpan> PartsToKeep(const std::vector<TimeSpan>& commercial,
                                  const std::vector<TimeSpan>& decided,
                                  const std::vector<double>& secondScores,
                                  const ExtentRules& rules);

}  // namespace tessaly::verification
