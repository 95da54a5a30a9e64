// SPDX-License-Identifier: MIT
// How the analysis of one input ended.
#pragma once

#include <string>

#include "tools/report/analysis_report.h"

namespace tessaly::cut {

struct InputOutcome {
  bool ok = false;
  AnalysisReport report;  // when ok
  std::string error;      // the reason, when not ok
  // When ok: a result was written, but it may not be the one wanted (the
  // recording grew meanwhile); said on stderr, and the exit code is 1.
  std::string warning;
};

}  // namespace tessaly::cut
