// SPDX-License-Identifier: MIT
#include "tools/remux/recording_clock.h"

namespace tessaly::cut::remux {

RecordingClock ClockOf(const AVFormatContext& format, int audioStream, double reportOffsetSeconds) {
  RecordingClock clock;
  clock.reportOffsetSeconds = reportOffsetSeconds;
  if (audioStream >= 0 && static_cast<unsigned>(audioStream) < format.nb_streams &&
      format.start_time != AV_NOPTS_VALUE) {
    const AVStream& stream = *format.streams[audioStream];
    if (stream.start_time != AV_NOPTS_VALUE) {
      clock.audioStartSeconds = static_cast<double>(stream.start_time) * av_q2d(stream.time_base) -
                                static_cast<double>(format.start_time) / AV_TIME_BASE;
    }
  }
  return clock;
}

double TimelineSeconds(double reportedSeconds, const RecordingClock& clock) {
  return reportedSeconds - clock.reportOffsetSeconds + clock.audioStartSeconds;
}

}  // namespace tessaly::cut::remux
