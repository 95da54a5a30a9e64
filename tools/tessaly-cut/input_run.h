// SPDX-License-Identifier: MIT
// Runs a whole command line: decodes and analyses every input (several in
// parallel with --jobs), writes the results in input order and returns the
// exit code.
#pragma once

#include <ostream>
#include <vector>

#include "tools/tessaly-cut/analysis_backend.h"
#include "tools/tessaly-cut/console.h"
#include "tools/tessaly-cut/cut_options.h"
#include "tools/tessaly-cut/exit_codes.h"
#include "tools/tessaly-cut/media_library.h"

namespace tessaly::cut {

// `out` is where results go without -o or --output-dir.
int RunInputs(const CutOptions& options, const AnalysisBackend& backend, const MediaLibrary& media,
              std::ostream& out, Console& console);

// The same with the options each input is analysed with, one per input (its
// channel's section applied).
int RunInputs(const CutOptions& options, const std::vector<CutOptions>& perInput,
              const AnalysisBackend& backend, const MediaLibrary& media, std::ostream& out,
              Console& console);

}  // namespace tessaly::cut
