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
// break, its first and last frame, tab separated. Frames are counted on the
// video stream's own timeline, from its first frame at its frame rate, so
// that a number is the frame a player shows; the header's length is the
// video's. Without video: from time 0, at 25 per second, over the audio.
//
// Kodi reads it (Edl::ReadComskip) with
//   sscanf(line, "FILE PROCESSING COMPLETE %i FRAMES AT %f", &frames, &frameRate);
//   frameRate /= 100;
// and each break line with "%lf %lf" as start = startFrame / frameRate
// seconds, on its player's timeline (from the file's start). Kodi releases
// before it read the rate with %i divided as a whole number, so 2997 read
// as 29 per second there.
#pragma once

#include <ostream>

#include "tools/report/analysis_report.h"

namespace tessaly::cut {

void WriteFrameList(std::ostream& out, const AnalysisReport& report);

}  // namespace tessaly::cut
