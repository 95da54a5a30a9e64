// SPDX-License-Identifier: MIT
#include "tools/decode/video_span.h"

#include <algorithm>

#include "tools/decode/demuxer_opening.h"

namespace tessaly::cut {

VideoSpan VideoSpanOf(const AVFormatContext& format, double originSeconds) {
  const int index = av_find_best_stream(const_cast<AVFormatContext*>(&format), AVMEDIA_TYPE_VIDEO,
                                        -1, -1, nullptr, 0);
  VideoSpan span;
  if (index < 0) {
    return span;
  }
  const AVStream& stream = *format.streams[index];
  if ((stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 ||
      stream.start_time == AV_NOPTS_VALUE) {
    return span;
  }
  span.known = true;
  span.firstFrameSeconds = std::max(
      0.0, static_cast<double>(stream.start_time) * av_q2d(stream.time_base) - originSeconds);
  if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
    span.durationSeconds = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  }
  return span;
}

VideoSpan VideoSpanNow(InputSource source) {
  source.following.follow = false;
  Result<OpenedDemuxer> opened = OpenDemuxer(source);
  if (!opened) return {};
  const AVFormatContext& format = *opened.value->format;
  return VideoSpanOf(format, ContainerStartSeconds(format));
}

double ContainerStartSeconds(const AVFormatContext& format) {
  return format.start_time == AV_NOPTS_VALUE
             ? 0.0
             : static_cast<double>(format.start_time) / AV_TIME_BASE;
}

}  // namespace tessaly::cut
