// SPDX-License-Identifier: MIT
#include "detection/mode11/boundary_extraction.h"

#include <algorithm>
#include <cstddef>

#include "detection/shared/boundary_clustering.h"

namespace tessaly::mode11 {
namespace {

// A boundary with no other within this distance is a stray quiet moment.
constexpr double kIsolationDistance = 121.0;
// A boundary list whose gaps never exceed this is dense.
constexpr double kDenseGap = 600.0;

bool AllGapsAtMost(const std::vector<double>& list, double largestGap) {
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    if (list[i + 1] - list[i] > largestGap) return false;
  }
  return true;
}

}  // namespace

std::int64_t RecordingSeconds(std::int64_t frameCount, double blockSeconds) {
  return static_cast<std::int64_t>(static_cast<double>(frameCount) * blockSeconds);
}

std::vector<double> IsolationFilter(const std::vector<double>& marked) {
  std::vector<double> kept;
  kept.reserve(marked.size());
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const bool isEdge = i == 0 || i + 1 == marked.size();
    if (isEdge || marked[i] - marked[i - 1] < kIsolationDistance ||
        marked[i + 1] - marked[i] < kIsolationDistance) {
      kept.push_back(marked[i]);
    }
  }
  return kept;
}

std::vector<double> ExtractBoundaries(const std::vector<double>& eventTimes,
                                      std::int64_t secondCount, bool& denseBoundaries) {
  const double end = static_cast<double>(secondCount);

  // The start of the recording is always a point; the events and the end join
  // only when there are at least two events.
  std::vector<double> points{0.0};
  if (eventTimes.size() >= 2) {
    points.reserve(eventTimes.size() + 2);
    points.insert(points.end(), eventTimes.begin(), eventTimes.end());
    points.push_back(end);
    std::sort(points.begin(), points.end());
  }

  const std::vector<double> clusters = detection::ClusterBoundaries(points);
  if (clusters.empty()) return {};

  // The end mark goes last without sorting: a cluster in the final fraction
  // of a second comes before it although it is later in time.
  std::vector<double> marked;
  marked.reserve(clusters.size() + 2);
  marked.push_back(0.0);
  marked.insert(marked.end(), clusters.begin(), clusters.end());
  marked.push_back(end);

  std::vector<double> boundaries = detection::DensityFilter(IsolationFilter(marked));
  if (boundaries.size() > 2) denseBoundaries = AllGapsAtMost(boundaries, kDenseGap);
  return boundaries;
}

}  // namespace tessaly::mode11
