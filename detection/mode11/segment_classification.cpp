// SPDX-License-Identifier: MIT
#include "detection/mode11/segment_classification.h"

#include <cmath>
#include <cstddef>

#include "detection/shared/record_lists.h"

namespace tessaly::mode11 {
namespace {

constexpr std::int32_t kSegmentKind = 5;
constexpr std::int32_t kOnePiece = 1;

// The absolute value keeps the length from going negative if a pair of boundaries runs backwards;
// start and end stay as given.
ResultRecord Segment(double start, double end) {
  return {start, end, std::abs(end - start), kSegmentKind, kOnePiece};
}

}  // namespace

void ClassifySegments(const std::vector<double>& boundaries, std::int64_t secondCount,
                      double segmentLengthLimit, ResultList& programme, ResultList& commercial) {
  programme.clear();
  commercial.clear();
  const double end = static_cast<double>(secondCount);

  ResultList segments;
  if (boundaries.size() <= 2) {
    segments.push_back(Segment(0.0, end));
  } else {
    segments.reserve(boundaries.size() + 1);
    // The list is expected to begin with 0.0. The opening piece is made here and the loop skips
    // the 0.0 entry, so it is not added twice. Boundaries 0, 700, 730 and 3600 give pieces of 700,
    // 30 and 2870 s; with a limit of 115 s only the middle one is commercial.
    if (boundaries[1] != 0.0) segments.push_back(Segment(0.0, boundaries[1]));
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
      if (boundaries[i] > 0.0) segments.push_back(Segment(boundaries[i], boundaries[i + 1]));
    }
    const double last = boundaries.back();
    // This adds a closing piece only when the list stops short of the end of the recording.
    if (end > last && last > 0.0) segments.push_back(Segment(last, end));
  }

  if (segments.size() == 1) {
    programme.push_back(segments.front());
  } else {
    for (const ResultRecord& segment : segments) {
      (segment.length > segmentLengthLimit ? programme : commercial).push_back(segment);
    }
  }
  detection::SortByStart(programme);
}

}  // namespace tessaly::mode11
