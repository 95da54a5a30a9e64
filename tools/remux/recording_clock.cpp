// SPDX-License-Identifier: MIT
#include "tools/remux/recording_clock.h"

#include <cstdint>

namespace tessaly::cut::remux {

RecordingClock ClockOf(const AVFormatContext& format, int audioStream, double reportOffsetSeconds,
                       ReportTimes times) {
  RecordingClock clock;
  clock.reportOffsetSeconds = reportOffsetSeconds;
  if (times == ReportTimes::kFromFirstSample && audioStream >= 0 &&
      static_cast<unsigned>(audioStream) < format.nb_streams &&
      format.start_time != AV_NOPTS_VALUE) {
    const AVStream& stream = *format.streams[audioStream];
    if (stream.start_time != AV_NOPTS_VALUE) {
      // In whole microseconds, so that an audio stream that starts the file
      // starts at exactly zero.
      const std::int64_t start =
          av_rescale_q(stream.start_time, stream.time_base, AVRational{1, AV_TIME_BASE});
      clock.audioStartSeconds = static_cast<double>(start - format.start_time) / AV_TIME_BASE;
    }
  }
  return clock;
}

double TimelineSeconds(double reportedSeconds, const RecordingClock& clock) {
  return reportedSeconds - clock.reportOffsetSeconds + clock.audioStartSeconds;
}

}  // namespace tessaly::cut::remux
