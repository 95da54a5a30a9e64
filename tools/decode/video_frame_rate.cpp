// SPDX-License-Identifier: MIT
#include "tools/decode/video_frame_rate.h"

#include <initializer_list>

namespace tessaly::cut {
namespace {

// Rates outside this range are container guesses, not frame rates.
bool Plausible(AVRational rate) {
  return rate.num > 0 && rate.den > 0 && av_q2d(rate) >= 1.0 && av_q2d(rate) <= 300.0;
}

}  // namespace

FrameRate VideoFrameRateOf(const AVFormatContext& format) {
  const int index = av_find_best_stream(const_cast<AVFormatContext*>(&format), AVMEDIA_TYPE_VIDEO,
                                        -1, -1, nullptr, 0);
  if (index >= 0) {
    const AVStream& stream = *format.streams[index];
    // Cover art in an audio file is a "video" stream of one picture.
    if ((stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
      for (const AVRational rate : {stream.avg_frame_rate, stream.r_frame_rate}) {
        if (Plausible(rate)) {
          const AVRational reduced = av_mul_q(rate, AVRational{1, 1});
          return FrameRate{reduced.num, reduced.den, true};
        }
      }
    }
  }
  return FrameRate{};
}

}  // namespace tessaly::cut
