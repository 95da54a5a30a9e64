// SPDX-License-Identifier: MIT
// The pipeline of one input: open and decode it, run the audio through the
// analysis backend and make its report.
#pragma once

#include <cstddef>

#include "tools/tessaly-cut/analysis_backend.h"
#include "tools/tessaly-cut/console.h"
#include "tools/tessaly-cut/cut_options.h"
#include "tools/tessaly-cut/input_outcome.h"
#include "tools/tessaly-cut/ordered_reporter.h"

namespace tessaly::cut {

// Analyses input number `job` of `options`. Failures of the input come back
// in the outcome; exceptions (out of memory, a failure inside a library)
// propagate to the caller.
InputOutcome AnalyseInput(std::size_t job, const CutOptions& options,
                          const AnalysisBackend& backend, OrderedReporter& reporter,
                          Console& console);

}  // namespace tessaly::cut
