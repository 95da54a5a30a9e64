// SPDX-License-Identifier: MIT
// The frame-numbered commercial list that Kodi and other DVR software read
// as NAME.txt beside a recording:
//
//   FILE PROCESSING COMPLETE 12245 FRAMES AT 2500
//   -------------------
//   4758	7738
//
// The header gives the length of the recording in frames and the frame rate
// in hundredths of a frame per second; each further line is one commercial
// break, its first and last frame, tab separated. Frames are counted at the
// recording's video frame rate, or 25 per second without video.
#pragma once

#include <ostream>

#include "tools/report/analysis_report.h"

namespace tessaly::cut {

void WriteFrameList(std::ostream& out, const AnalysisReport& report);

}  // namespace tessaly::cut
