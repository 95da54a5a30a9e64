// SPDX-License-Identifier: MIT
#include "tools/remux/cut_plan.h"

#include <algorithm>

namespace tessaly::cut::remux {
namespace {

// The last keyframe at or before `seconds`; the start of the file when
// there is none.
double KeyframeAtOrBefore(const std::vector<double>& keyframes, double seconds) {
  const auto after = std::upper_bound(keyframes.begin(), keyframes.end(), seconds);
  return after == keyframes.begin() ? 0.0 : *(after - 1);
}

// The first keyframe at or after `seconds`; the end of the file when there
// is none.
double KeyframeAtOrAfter(const std::vector<double>& keyframes, double seconds, double end) {
  const auto found = std::lower_bound(keyframes.begin(), keyframes.end(), seconds);
  return found == keyframes.end() ? end : *found;
}

TimeSpan CutOf(const TimeSpan& found, const KeyframeIndex& index) {
  const TimeSpan within{std::clamp(found.start, 0.0, index.endSeconds),
                        std::clamp(found.end, 0.0, index.endSeconds)};
  if (!index.hasVideo) {
    return within;
  }
  return {KeyframeAtOrBefore(index.keyframes, within.start),
          KeyframeAtOrAfter(index.keyframes, within.end, index.endSeconds)};
}

}  // namespace

CutPlan PlanCuts(std::vector<TimeSpan> breaks, const KeyframeIndex& index) {
  std::sort(breaks.begin(), breaks.end(),
            [](const TimeSpan& a, const TimeSpan& b) { return a.start < b.start; });
  CutPlan plan;
  for (const TimeSpan& found : breaks) {
    if (found.end <= found.start || found.end <= 0.0 || found.start >= index.endSeconds) {
      continue;
    }
    const TimeSpan cut = CutOf(found, index);
    if (!plan.cuts.empty() && cut.start <= plan.cuts.back().cut.end) {
      BreakCut& joined = plan.cuts.back();
      joined.found.end = std::max(joined.found.end, found.end);
      joined.cut.end = std::max(joined.cut.end, cut.end);
    } else {
      plan.cuts.push_back({found, cut});
    }
  }
  double from = 0.0;
  for (const BreakCut& cut : plan.cuts) {
    if (cut.cut.start > from) {
      plan.kept.push_back({from, cut.cut.start});
    }
    from = cut.cut.end;
  }
  if (from < index.endSeconds) {
    plan.kept.push_back({from, index.endSeconds});
    plan.keptRunsToTheEnd = true;
  }
  return plan;
}

}  // namespace tessaly::cut::remux
