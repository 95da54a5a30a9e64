// SPDX-License-Identifier: MIT
// The video stream's place on the presentation timeline: its first frame and
// its length, from the container's timestamps.
#pragma once

#include "tools/decode/input_source.h"
#include "tools/report/video_span.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace tessaly::cut {

// `originSeconds` is the container's start time, time 0 of the timeline.
VideoSpan VideoSpanOf(const AVFormatContext& format, double originSeconds);

// The span of the recording `source` names as it is now, opened afresh
// (after following a recording to its end, whose length only the finished
// file tells); an unknown span when it cannot be opened.
VideoSpan VideoSpanNow(InputSource source);

// The container's start time in seconds: the earliest timestamp of its
// streams; 0 when it has none.
double ContainerStartSeconds(const AVFormatContext& format);

}  // namespace tessaly::cut
