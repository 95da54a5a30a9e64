// SPDX-License-Identifier: MIT
// Where the times of a report lie on the recording's own timeline, which
// the remuxer cuts on: seconds from the container's first timestamp.
//
// A report's times are on that timeline already when they were placed by
// the audio's timestamps; otherwise (a file read without them) they count
// from the first sample of the audio stream, which need not start where the
// container does, so the audio's own start is added back here. Either way
// the report adds the start offset (--start-offset), which is taken off.
// Every time the remuxer takes from a report passes through TimelineSeconds,
// and nowhere else.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

namespace tessaly::cut::remux {

struct RecordingClock {
  double audioStartSeconds = 0.0;    // the analysed audio's start on the timeline
  double reportOffsetSeconds = 0.0;  // what the report added to every time
};

enum class ReportTimes { kOnTimeline, kFromFirstSample };

// The clock of an opened recording for the report of its audio stream
// `audioStream`.
RecordingClock ClockOf(const AVFormatContext& format, int audioStream, double reportOffsetSeconds,
                       ReportTimes times);

double TimelineSeconds(double reportedSeconds, const RecordingClock& clock);

}  // namespace tessaly::cut::remux
