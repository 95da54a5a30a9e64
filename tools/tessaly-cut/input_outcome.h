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
};

}  // namespace tessaly::cut
