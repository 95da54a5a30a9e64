// SPDX-License-Identifier: MIT
// VDR's editing marks ("marks" in a recording's directory): one H:MM:SS.FF
// position per line, FF the frame within the second counted from 1, as VDR
// writes and reads them.
//
// VDR's cutter keeps what lies between an odd mark and the next even one, so
// the list starts with a mark at 0:00:00.00 unless the recording begins with
// a break, and then holds the start and the end of every break:
//
//   0:00:00.01
//   0:03:10.09
//   0:05:09.14
//
// keeps the first 190.3 s and everything from 309.5 s on (frames 0, 4758 and
// 7738 at 25 per second). Frames are counted as VDR's index counts them,
// from the video's first frame, at the rate of the recording's info file or
// else the video's, or 25 per second without video.
#pragma once

#include <ostream>
#include <string>

#include "tools/report/analysis_report.h"

namespace tessaly::cut {

// Frame `index` (from 0) at `rate` as VDR's H:MM:SS.FF.
std::string VdrPosition(long long index, const FrameRate& rate);

void WriteVdrMarks(std::ostream& out, const AnalysisReport& report);

}  // namespace tessaly::cut
