// SPDX-License-Identifier: MIT
// The recordings --cut and --chapters-into make from one analysed input:
// the breaks cut out at the keyframes nearest them on the programme's side,
// or the whole recording with a chapter per segment. Each appears whole or
// not at all, never over the input. Written through FFmpeg's libraries, so
// part of the media module (see MediaLibrary).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/report/analysis_report.h"
#include "tools/result/result.h"
#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

// What was written and how far each cut moved, one line each; or why
// nothing was.
Result<std::vector<std::string>> WriteRemuxedRecordings(const CutOptions& options,
                                                        const AnalysisReport& report);

}  // namespace tessaly::cut
