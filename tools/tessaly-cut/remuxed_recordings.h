// SPDX-License-Identifier: MIT
// The recordings --cut and --chapters-into make from one analysed input:
// the breaks cut out at the keyframes nearest them on the programme's side,
// or the whole recording with a chapter per segment. Each appears whole or
// not at all, never over the input.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/report/analysis_report.h"
#include "tools/result/result.h"
#include "tools/tessaly-cut/cut_options.h"
#include "tools/tessaly-cut/input_outcome.h"
#include "tools/tessaly-cut/ordered_reporter.h"

namespace tessaly::cut {

// What was written and how far each cut moved, one line each; or why
// nothing was.
Result<std::vector<std::string>> WriteRemuxedRecordings(const CutOptions& options,
                                                        const AnalysisReport& report);

// `outcome` with the recordings of --cut and --chapters-into made, once the
// breaks are known: an input whose recording cannot be written fails, with
// the same job boundary as its analysis; each line of what was written is a
// note of the job.
InputOutcome WithRemuxedRecordings(std::size_t job, const CutOptions& options, InputOutcome outcome,
                                   OrderedReporter& reporter);

}  // namespace tessaly::cut
