// SPDX-License-Identifier: MIT
#include "tools/formats/break_list.h"

#include <algorithm>
#include <cmath>

namespace tessaly::cut {

std::vector<Segment> JoinedBreaks(const std::vector<Segment>& commercial) {
  std::vector<Segment> sorted = commercial;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Segment& a, const Segment& b) { return a.start < b.start; });
  std::vector<Segment> joined;
  for (const Segment& segment : sorted) {
    if (!joined.empty() && segment.start <= joined.back().end) {
      joined.back().end = std::max(joined.back().end, segment.end);
      joined.back().length = joined.back().end - joined.back().start;
    } else {
      joined.push_back(segment);
    }
  }
  return joined;
}

long long FrameAt(double seconds, const FrameRate& rate) {
  const double frames = std::round(seconds * rate.numerator / rate.denominator);
  return frames > 0.0 ? static_cast<long long>(frames) : 0;
}

}  // namespace tessaly::cut

namespace tessaly::cut {

long long VideoFrameAt(double seconds, const AnalysisReport& report) {
  return FrameAt(seconds - report.video.firstFrameSeconds, report.frameRate);
}

long long VideoFrameCount(const AnalysisReport& report) {
  if (report.videoFrames) {
    return *report.videoFrames;
  }
  if (report.video.known && report.video.durationSeconds > 0.0) {
    return FrameAt(report.video.durationSeconds, report.frameRate);
  }
  return VideoFrameAt(report.durationSeconds, report);
}

}  // namespace tessaly::cut
