// SPDX-License-Identifier: MIT
// Which parts of a recording a cut keeps. Video copied without re-encoding
// can only begin at a keyframe, so every cut moves to the nearest keyframe
// on the programme's side of it: a break begins at the last keyframe at or
// before its start and ends at the first keyframe at or after its end.
// No second of a break is kept; up to a keyframe interval of programme is
// lost at each cut, and the plan says how much.
//
// A recording without video is cut at the breaks' own times. Breaks that
// overlap once moved are cut as one.
#pragma once

#include <vector>

#include "tools/remux/keyframe_index.h"

namespace tessaly::cut::remux {

// Seconds on the recording's timeline.
struct TimeSpan {
  double start = 0.0;
  double end = 0.0;

  bool operator==(const TimeSpan&) const = default;
};

// One break as found and as it is cut.
struct BreakCut {
  TimeSpan found;
  TimeSpan cut;

  bool operator==(const BreakCut&) const = default;
};

struct CutPlan {
  std::vector<TimeSpan> kept;  // in order; the last may run to the end of the file
  std::vector<BreakCut> cuts;  // in order
  bool keptRunsToTheEnd = false;

  bool operator==(const CutPlan&) const = default;
};

// `breaks` in seconds on the recording's timeline, in any order.
CutPlan PlanCuts(std::vector<TimeSpan> breaks, const KeyframeIndex& index);

}  // namespace tessaly::cut::remux
