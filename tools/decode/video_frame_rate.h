// SPDX-License-Identifier: MIT
// The frame rate that frame-numbered result formats count in: the video
// stream's average frame rate, or 25 per second when there is no video.
#pragma once

#include "tools/report/frame_rate.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace tessaly::cut {

FrameRate VideoFrameRateOf(const AVFormatContext& format);

}  // namespace tessaly::cut
