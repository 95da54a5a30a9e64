// SPDX-License-Identifier: MIT
#include "tools/formats/frame_list_writer.h"

#include <cmath>

#include "tools/formats/break_list.h"

namespace tessaly::cut {

void WriteFrameList(std::ostream& out, const AnalysisReport& report) {
  const FrameRate& rate = report.frameRate;
  const auto hundredths = std::llround(100.0 * rate.numerator / rate.denominator);
  out << "FILE PROCESSING COMPLETE " << VideoFrameCount(report) << " FRAMES AT " << hundredths
      << "\n-------------------\n";
  for (const Segment& segment : JoinedBreaks(report.commercial)) {
    out << VideoFrameAt(segment.start, report) << '\t' << VideoFrameAt(segment.end, report) << '\n';
  }
}

}  // namespace tessaly::cut
