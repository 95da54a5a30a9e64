// SPDX-License-Identifier: MIT
// --format svg: the picture of one recording's result (see
// tools/timeline-picture), from the report's segments and level profile.
#pragma once

#include <ostream>

#include "tools/report/analysis_report.h"
#include "tools/timeline-picture/timeline_picture.h"

namespace tessaly::cut {

picture::TimelineData TimelineDataOf(const AnalysisReport& report);

void WriteTimelineSvg(std::ostream& out, const AnalysisReport& report);

}  // namespace tessaly::cut
