// SPDX-License-Identifier: MIT
// Which parts of a recording a cut keeps: its programme segments, each
// moved onto keyframes on the programme's side, because video copied
// without re-encoding can only begin at a keyframe and only ends cleanly
// just before one. A part begins at the first keyframe at or after the
// segment's start and ends at the last keyframe at or before its end, so no
// frame of a break is kept; up to a keyframe interval of programme is lost
// at each cut, and the plan says how much.
//
// A part that starts the recording keeps its beginning, and one that no
// break follows runs to the end of the file (the analysis stops short of
// the last second). A recording without video is cut at the segments' own
// times. Parts that touch once moved are kept as one.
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

// One programme segment as found and as it is kept.
struct KeptPart {
  TimeSpan found;
  TimeSpan kept;

  bool operator==(const KeptPart&) const = default;
};

struct CutPlan {
  std::vector<KeptPart> parts;  // in order
  bool lastRunsToTheEnd = false;

  bool operator==(const CutPlan&) const = default;
};

// `programme` in seconds on the recording's timeline, in any order; the
// last runs to the end of the file when `lastRunsToTheEnd`.
CutPlan PlanCuts(std::vector<TimeSpan> programme, bool lastRunsToTheEnd,
                 const KeyframeIndex& index);

}  // namespace tessaly::cut::remux
