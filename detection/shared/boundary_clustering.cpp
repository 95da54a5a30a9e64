// SPDX-License-Identifier: MIT
#include "detection/shared/boundary_clustering.h"

#include <cstddef>

namespace tessaly::detection {

// A point is settled only when the gap after it exceeds 1.0 s. Points 0, 100, 100.5, 101, 200 and
// 3600 give 100.5 and 200: 0 is not positive, and no gap follows 3600.
std::vector<double> ClusterBoundaries(const std::vector<double>& points) {
  constexpr double kLargestGap = 1.0;
  constexpr double kLargestSpan = 2.0;

  std::vector<double> clusters;
  double accumulated = 0.0;
  double start = 0.0;
  double end = 0.0;
  bool open = false;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double gap = points[i + 1] - points[i];
    if (gap <= kLargestGap) {
      if (!open) {
        open = true;
        start = points[i];
      }
      end = points[i + 1];
      accumulated += gap;
    } else if (accumulated > kLargestSpan) {
      accumulated = 0.0;
      start = end = 0.0;
      open = false;
    } else if (accumulated == 0.0) {
      // The sum is exactly 0.0 after a reset, and equal points add nothing to it, so repeated
      // times count as one lone point.
      if (points[i] > 0.0) clusters.push_back(points[i]);
      open = false;
    } else {
      end = points[i];
      const double boundary = (start + end) * 0.5;
      if (boundary > 0.0) clusters.push_back(boundary);
      accumulated = 0.0;
      open = false;
    }
  }
  return clusters;
}

std::vector<double> DensityFilter(const std::vector<double>& boundaries) {
  constexpr double kEarlyFirst = 30.0;
  constexpr double kFirstReach = 120.0;
  constexpr double kNeighbourDistance = 5.0;

  std::vector<double> kept;
  // TryProfile takes the empty result as no trial for this profile.
  if (boundaries.size() <= 3) return kept;
  if (boundaries[0] < kEarlyFirst || boundaries[1] - boundaries[0] < kFirstReach)
    kept.push_back(boundaries[0]);
  for (std::size_t i = 1; i + 1 < boundaries.size(); ++i) {
    // Distances are measured in the input list, not among the kept entries. In 100, 103, 106, 200
    // the 103 goes, while 106 stays because 200 is 94 s away.
    if (boundaries[i] - boundaries[i - 1] > kNeighbourDistance ||
        boundaries[i + 1] - boundaries[i] > kNeighbourDistance) {
      kept.push_back(boundaries[i]);
    }
  }
  kept.push_back(boundaries.back());
  return kept;
}

}  // namespace tessaly::detection
