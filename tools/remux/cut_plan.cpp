// SPDX-License-Identifier: MIT
#include "tools/remux/cut_plan.h"

#include <algorithm>

namespace tessaly::cut::remux {
namespace {

// The first keyframe at or after `seconds`, or `none`.
double KeyframeAtOrAfter(const std::vector<double>& keyframes, double seconds, double none) {
  const auto found = std::lower_bound(keyframes.begin(), keyframes.end(), seconds);
  return found == keyframes.end() ? none : *found;
}

// The last keyframe at or before `seconds`, or `none`.
double KeyframeAtOrBefore(const std::vector<double>& keyframes, double seconds, double none) {
  const auto after = std::upper_bound(keyframes.begin(), keyframes.end(), seconds);
  return after == keyframes.begin() ? none : *(after - 1);
}

TimeSpan KeptOf(const TimeSpan& found, bool toTheEnd, const KeyframeIndex& index) {
  const double end = index.endSeconds;
  TimeSpan kept{std::clamp(found.start, 0.0, end),
                toTheEnd ? end : std::clamp(found.end, 0.0, end)};
  if (!index.hasVideo) {
    return kept;
  }
  if (kept.start > 0.0) {
    kept.start = KeyframeAtOrAfter(index.keyframes, kept.start, end);
  }
  if (!toTheEnd) {
    kept.end = KeyframeAtOrBefore(index.keyframes, kept.end, 0.0);
  }
  return kept;
}

}  // namespace

CutPlan PlanCuts(std::vector<TimeSpan> programme, bool lastRunsToTheEnd,
                 const KeyframeIndex& index) {
  std::sort(programme.begin(), programme.end(),
            [](const TimeSpan& a, const TimeSpan& b) { return a.start < b.start; });
  CutPlan plan;
  for (std::size_t i = 0; i < programme.size(); ++i) {
    const bool toTheEnd = lastRunsToTheEnd && i + 1 == programme.size();
    const TimeSpan kept = KeptOf(programme[i], toTheEnd, index);
    if (kept.end <= kept.start) {
      continue;  // shorter than the keyframes around it allow
    }
    if (!plan.parts.empty() && kept.start <= plan.parts.back().kept.end) {
      KeptPart& joined = plan.parts.back();
      joined.found.end = std::max(joined.found.end, programme[i].end);
      joined.kept.end = std::max(joined.kept.end, kept.end);
    } else {
      plan.parts.push_back({programme[i], kept});
    }
    plan.lastRunsToTheEnd = toTheEnd;
  }
  return plan;
}

}  // namespace tessaly::cut::remux
