// SPDX-License-Identifier: MIT
// The commercial breaks of a report as the frame-counting formats need them:
// in time order, with overlapping or touching segments joined.
#pragma once

#include <vector>

#include "tools/report/analysis_report.h"

namespace tessaly::cut {

std::vector<Segment> JoinedBreaks(const std::vector<Segment>& commercial);

// Seconds as a frame number at `rate`, rounded to the nearest frame; times
// before the start of the recording are frame 0.
long long FrameAt(double seconds, const FrameRate& rate);

}  // namespace tessaly::cut
