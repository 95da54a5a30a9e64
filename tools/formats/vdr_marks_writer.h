// SPDX-License-Identifier: MIT
// VDR's editing marks ("marks" in a recording's directory): one H:MM:SS.FF
// position per line, FF the frame within the second counted from 0.
//
// VDR's cutter keeps what lies between an odd mark and the next even one, so
// the list starts with a mark at 0:00:00.00 unless the recording begins with
// a break, and then holds the start and the end of every break:
//
//   0:00:00.00
//   0:03:10.07
//   0:05:09.12
//
// keeps the first 190.3 s and everything from 309.5 s on. Frames are counted
// at the recording's video frame rate, or 25 per second without video.
#pragma once

#include <ostream>
#include <string>

#include "tools/report/analysis_report.h"

namespace tessaly::cut {

// Frame `index` at `rate` as H:MM:SS.FF.
std::string VdrPosition(long long index, const FrameRate& rate);

void WriteVdrMarks(std::ostream& out, const AnalysisReport& report);

}  // namespace tessaly::cut
