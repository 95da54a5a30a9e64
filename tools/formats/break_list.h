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

// The video frame a player shows at presentation time `seconds`: frames
// counted at the report's frame rate from the video's first frame.
long long VideoFrameAt(double seconds, const AnalysisReport& report);

// The recording's length in video frames: the video stream's own length
// where the container gives it, else up to the end of the audio.
long long VideoFrameCount(const AnalysisReport& report);

}  // namespace tessaly::cut
