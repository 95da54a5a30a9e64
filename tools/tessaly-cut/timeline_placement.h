// SPDX-License-Identifier: MIT
// Puts a report's times onto the file's presentation timeline: the filter's
// segments (and the verification's) are counted from the first sample the
// filter saw, the players' from the container's start.
#pragma once

#include "tools/decode/presentation_timeline.h"
#include "tools/report/analysis_report.h"

namespace tessaly::cut {

// Maps every time of `report` (filter seconds, `durationSeconds` the end of
// the audio the filter was given) through `timeline`; the filter's own times
// stay in `report.filterSeconds`. A timeline without timestamps leaves the
// report exactly as it is.
void PlaceOnTimeline(AnalysisReport& report, const PresentationTimeline& timeline,
                     double startOffsetSeconds);

}  // namespace tessaly::cut
