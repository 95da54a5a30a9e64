// SPDX-License-Identifier: MIT
// The stamp of a decoded frame for the presentation timeline, the same
// from the sequential decode and from the chunks, so that both place holes
// at the same samples.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/decode/presentation_timeline.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

namespace tessaly::cut {

// The frames `frame` becomes at `deliveredRate`, in whole frames: counted
// frame by frame, a running sum of these is the same whoever adds them up.
std::int64_t DeliveredFramesOf(const AVFrame& frame, std::uint32_t deliveredRate);

// The stamp of `frame` (timestamps in `timeBase`) delivered from `position`
// on; none for a frame without a timestamp.
std::optional<FrameStamp> StampOf(const AVFrame& frame, AVRational timeBase,
                                  std::uint32_t deliveredRate, std::int64_t position);

}  // namespace tessaly::cut
