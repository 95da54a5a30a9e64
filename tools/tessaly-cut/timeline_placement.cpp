// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/timeline_placement.h"

namespace tessaly::cut {
namespace {

Segment Placed(const Segment& segment, const PresentationTimeline& timeline, double offset) {
  const double start = timeline.FromFilterSeconds(segment.start, offset);
  const double end = timeline.FromFilterSeconds(segment.end, offset);
  return {start, end, end - start};
}

void PlaceAll(std::vector<Segment>& segments, const PresentationTimeline& timeline, double offset) {
  for (Segment& segment : segments) {
    segment = Placed(segment, timeline, offset);
  }
}

}  // namespace

void PlaceOnTimeline(AnalysisReport& report, const PresentationTimeline& timeline,
                     double startOffsetSeconds) {
  if (!timeline.FromTimestamps()) {
    return;
  }
  report.filterSeconds = FilterSeconds{report.durationSeconds, report.programme, report.commercial};
  PlaceAll(report.programme, timeline, startOffsetSeconds);
  PlaceAll(report.commercial, timeline, startOffsetSeconds);
  if (report.verification) {
    for (VerificationChange& change : report.verification->changes) {
      if (change.before) change.before = Placed(*change.before, timeline, startOffsetSeconds);
      if (change.after) change.after = Placed(*change.after, timeline, startOffsetSeconds);
    }
  }
  // The end of the audio: where its last sample ends, without the offset.
  report.durationSeconds = timeline.FromFilterSeconds(report.durationSeconds, 0.0);
  report.holes = timeline.Holes();
  report.timestampJumps = timeline.Jumps();
}

}  // namespace tessaly::cut
