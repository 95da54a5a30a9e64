// SPDX-License-Identifier: MIT
#include "tools/decode/frame_stamping.h"

#include <cmath>

namespace tessaly::cut {

std::int64_t DeliveredFramesOf(const AVFrame& frame, std::uint32_t deliveredRate) {
  if (frame.sample_rate <= 0 || static_cast<std::uint32_t>(frame.sample_rate) == deliveredRate) {
    return frame.nb_samples;
  }
  return std::llround(static_cast<double>(frame.nb_samples) * deliveredRate / frame.sample_rate);
}

std::optional<FrameStamp> StampOf(const AVFrame& frame, AVRational timeBase,
                                  std::uint32_t deliveredRate, std::int64_t position) {
  if (frame.best_effort_timestamp == AV_NOPTS_VALUE) {
    return std::nullopt;
  }
  return FrameStamp{position, static_cast<double>(frame.best_effort_timestamp) * av_q2d(timeBase),
                    DeliveredFramesOf(frame, deliveredRate)};
}

}  // namespace tessaly::cut
