// SPDX-License-Identifier: MIT
#include "tools/formats/vdr_marks_writer.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/formats/break_list.h"

namespace tessaly::cut {

std::string VdrPosition(long long index, const FrameRate& rate) {
  // VDR's own IndexToHMSF (recording.c), which its HMSFToIndex reads back:
  //   double Seconds;
  //   int f = int(modf((Index + 0.5) / FramesPerSecond, &Seconds) * FramesPerSecond + 1);
  //   int s = int(Seconds);
  // so FF counts the frames within the second from 1, and
  //   HMSFToIndex: int(round((h * 3600 + m * 60 + s) * FramesPerSecond)) + f - 1
  // gives the index back. Index 0 is "0:00:00.01".
  const double perSecond = rate.PerSecond();
  double wholeSeconds = 0.0;
  const auto frame = static_cast<long long>(
      std::modf((static_cast<double>(index) + 0.5) / perSecond, &wholeSeconds) * perSecond + 1);
  const auto seconds = static_cast<long long>(wholeSeconds);
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", seconds / 3600, seconds / 60 % 60,
                seconds % 60, frame);
  return text;
}

void WriteVdrMarks(std::ostream& out, const AnalysisReport& report) {
  const FrameRate& rate = report.frameRate;
  std::vector<long long> marks{0};
  for (const Segment& segment : JoinedBreaks(report.commercial)) {
    const long long start = VideoFrameAt(segment.start, report);
    const long long end = VideoFrameAt(segment.end, report);
    if (end <= start) {
      continue;  // shorter than half a frame: nothing to cut
    }
    if (marks.back() == start) {
      marks.pop_back();  // the break starts where the kept part would
    } else {
      marks.push_back(start);
    }
    marks.push_back(end);
  }
  if (marks.size() == 1) {
    return;  // no break: no marks, VDR keeps everything
  }
  for (const long long mark : marks) {
    out << VdrPosition(mark, rate) << '\n';
  }
}

}  // namespace tessaly::cut
