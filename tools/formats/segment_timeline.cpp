// SPDX-License-Identifier: MIT
#include "tools/formats/segment_timeline.h"

#include <algorithm>

namespace tessaly::cut {

std::vector<TimedSegment> Timeline(const AnalysisReport& report) {
  std::vector<TimedSegment> timeline;
  for (const Segment& segment : report.programme) {
    timeline.push_back({segment, false});
  }
  for (const Segment& segment : report.commercial) {
    timeline.push_back({segment, true});
  }
  if (timeline.empty()) {
    // No break found: the whole recording is programme, so that players and
    // scripts reading chapters or rows see "no commercials", not nothing.
    const double start = report.startOffsetSeconds;
    timeline.push_back({{start, start + report.durationSeconds, report.durationSeconds}, false});
  }
  std::stable_sort(timeline.begin(), timeline.end(),
                   [](const TimedSegment& a, const TimedSegment& b) {
                     return a.segment.start < b.segment.start;
                   });
  return timeline;
}

}  // namespace tessaly::cut
