// SPDX-License-Identifier: MIT
#include "tools/formats/vdr_marks_writer.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/formats/break_list.h"

namespace tessaly::cut {

std::string VdrPosition(long long index, const FrameRate& rate) {
  const double perSecond = rate.PerSecond();
  // The whole seconds first, then the frames left over; with a fractional
  // rate (29.97) a second holds 29 or 30 of them.
  const auto seconds =
      static_cast<long long>(std::floor((static_cast<double>(index) + 0.5) / perSecond));
  const long long frame = index - std::llround(static_cast<double>(seconds) * perSecond);
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", seconds / 3600, seconds / 60 % 60,
                seconds % 60, frame);
  return text;
}

void WriteVdrMarks(std::ostream& out, const AnalysisReport& report) {
  const FrameRate& rate = report.frameRate;
  std::vector<long long> marks{0};
  for (const Segment& segment : JoinedBreaks(report.commercial)) {
    const long long start = FrameAt(segment.start, rate);
    const long long end = FrameAt(segment.end, rate);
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
