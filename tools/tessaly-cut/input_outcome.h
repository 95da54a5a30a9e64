// SPDX-License-Identifier: MIT
// How the analysis of one input ended.
#pragma once

#include <optional>
#include <string>

#include "tools/output/recording_stamp.h"
#include "tools/report/analysis_report.h"

namespace tessaly::cut {

struct InputOutcome {
  bool ok = false;
  bool skipped = false;   // its sidecars were current: nothing was done
  AnalysisReport report;  // when ok
  std::string error;      // the reason, when not ok
  // What the recording was before it was analysed, for its sidecars.
  std::optional<RecordingStamp> stamp;
  // When ok: a result was written, but it may not be the one wanted (the
  // recording grew meanwhile); said on stderr, and the exit code is 1.
  std::string warning;
};

}  // namespace tessaly::cut
