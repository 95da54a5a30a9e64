// SPDX-License-Identifier: MIT
// The pipeline of one input: open and decode it, run the audio through the
// analysis backend and make its report.
#pragma once

#include <cstddef>
#include <memory>

#include "tools/tessaly-cut/analysis_backend.h"
#include "tools/tessaly-cut/break_verification.h"
#include "tools/tessaly-cut/console.h"
#include "tools/tessaly-cut/cut_options.h"
#include "tools/tessaly-cut/input_outcome.h"
#include "tools/tessaly-cut/media_library.h"
#include "tools/tessaly-cut/ordered_reporter.h"

namespace tessaly::cut {

// Analyses input number `job` of `options`. Failures of the input come back
// in the outcome; exceptions (out of memory, a failure inside a library)
// propagate to the caller. With `deferred`, the verification is handed back
// there undecided, for a decision once every input's fingerprint is known.
InputOutcome AnalyseInput(std::size_t job, const CutOptions& options,
                          const AnalysisBackend& backend, const MediaLibrary& media,
                          OrderedReporter& reporter, Console& console,
                          std::unique_ptr<BreakVerification>* deferred = nullptr);

}  // namespace tessaly::cut
