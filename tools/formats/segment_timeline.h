// SPDX-License-Identifier: MIT
// A report's programme and commercial segments as one list in time order,
// as the chapter and row formats and the chaptered recording show them.
#pragma once

#include <vector>

#include "tools/report/analysis_report.h"

namespace tessaly::cut {

struct TimedSegment {
  Segment segment;
  bool commercial = false;
};

// Both lists merged by start time; at equal starts programme comes first.
// With no break found, one programme segment covers the whole recording.
std::vector<TimedSegment> Timeline(const AnalysisReport& report);

}  // namespace tessaly::cut
