// SPDX-License-Identifier: MIT
#include "tools/formats/frame_list_writer.h"

#include <cmath>

#include "tools/formats/break_list.h"

namespace tessaly::cut {

void WriteFrameList(std::ostream& out, const AnalysisReport& report) {
  const FrameRate& rate = report.frameRate;
  const auto hundredths = std::llround(100.0 * rate.numerator / rate.denominator);
  out << "FILE PROCESSING COMPLETE " << FrameAt(report.durationSeconds, rate) << " FRAMES AT "
      << hundredths << "\n-------------------\n";
  for (const Segment& segment : JoinedBreaks(report.commercial)) {
    out << FrameAt(segment.start, rate) << '\t' << FrameAt(segment.end, rate) << '\n';
  }
}

}  // namespace tessaly::cut
