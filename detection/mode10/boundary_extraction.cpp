// SPDX-License-Identifier: MIT
#include "detection/mode10/boundary_extraction.h"

#include <algorithm>
#include <cmath>

#include "detection/shared/boundary_clustering.h"
#include "records/channel_state.h"

namespace tessaly::mode10 {
namespace {

// A non-Stereo stretch must be longer than this for its edges to count.
constexpr double kLongNonStereo = 120.0;
// Partners of the rhythm selection lie closer than this.
constexpr double kRhythmReach = 120.0;
constexpr std::int64_t kRhythmPeriod = 15;
constexpr std::int64_t kShortestRhythmDistance = 10;

bool IsLongNonStereo(const ResultRecord& segment) {
  return segment.kind != kStereo && segment.length > kLongNonStereo;
}

void AddUnlessPresent(std::vector<double>& points, double value) {
  if (std::find(points.begin(), points.end(), value) == points.end()) points.push_back(value);
}

bool OnRhythm(double distance) {
  const auto seconds = static_cast<std::int64_t>(std::trunc(distance));
  const std::int64_t phase = seconds % kRhythmPeriod;
  return seconds > kShortestRhythmDistance &&
         (phase == 0 || phase == 1 || phase == kRhythmPeriod - 1);
}

}  // namespace

std::vector<double> ChannelEdgePoints(const ResultList& segments) {
  std::vector<double> points;
  const std::size_t n = segments.size();
  if (n < 2) return points;
  if (segments[0].kind == kStereo && IsLongNonStereo(segments[1])) {
    AddUnlessPresent(points, segments[0].end);
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (segments[i].kind != kStereo) continue;
    if (IsLongNonStereo(segments[i - 1])) AddUnlessPresent(points, segments[i].start);
    if (IsLongNonStereo(segments[i + 1])) AddUnlessPresent(points, segments[i].end);
  }
  if (segments[n - 1].kind == kStereo && IsLongNonStereo(segments[n - 2])) {
    points.push_back(segments[n - 1].start);
  }
  return points;
}

std::vector<double> RhythmSelection(const std::vector<double>& boundaries) {
  std::vector<double> selected;
  const std::size_t n = boundaries.size();
  for (std::size_t i = 0; i < n; ++i) {
    bool matched = false;
    for (std::size_t j = i + 1; j < n && boundaries[j] - boundaries[i] < kRhythmReach && !matched;
         ++j) {
      matched = OnRhythm(boundaries[j] - boundaries[i]);
    }
    for (std::size_t j = i + 1;
         j-- > 0 && boundaries[i] - boundaries[j] < kRhythmReach && !matched;) {
      matched = OnRhythm(boundaries[i] - boundaries[j]);
    }
    if (matched) selected.push_back(boundaries[i]);
  }
  return selected;
}

std::vector<double> ExtractBoundaries(const std::vector<double>& eventTimes,
                                      const BoundaryInputs& inputs,
                                      std::vector<double>& rhythmBoundaries) {
  std::vector<double> points;
  if (inputs.useChannelCues) points = ChannelEdgePoints(inputs.stateSegments);
  points.push_back(0.0);
  // A single silence is no evidence of a break, whatever the channels say.
  if (eventTimes.size() < 2) return {};

  points.insert(points.end(), eventTimes.begin(), eventTimes.end());
  points.push_back(static_cast<double>(inputs.secondCount));
  std::sort(points.begin(), points.end());

  std::vector<double> clusters = detection::ClusterBoundaries(points);
  if (clusters.size() < 2) return clusters;

  rhythmBoundaries = detection::DensityFilter(clusters);
  if (inputs.rhythmRules) clusters = RhythmSelection(clusters);
  return detection::DensityFilter(clusters);
}

}  // namespace tessaly::mode10
