// SPDX-License-Identifier: MIT
#include "tools/verification/filter_extent.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tessaly::verification {
namespace {

// `span` less every decided break, as the parts left over.
std::vector<TimeSpan> LeftOut(const TimeSpan& span, const std::vector<TimeSpan>& decided) {
  std::vector<TimeSpan> parts = {span};
  for (const TimeSpan& taken : decided) {
    std::vector<TimeSpan> rest;
    for (const TimeSpan& part : parts) {
      if (taken.end <= part.start || taken.start >= part.end) {
        rest.push_back(part);
        continue;
      }
      if (taken.start > part.start) {
        rest.push_back({part.start, taken.start});
      }
      if (taken.end < part.end) {
        rest.push_back({taken.end, part.end});
      }
    }
    parts = std::move(rest);
  }
  return parts;
}

bool InsideAny(double from, double to, const std::vector<TimeSpan>& spans) {
  return std::any_of(spans.begin(), spans.end(),
                     [&](const TimeSpan& s) { return s.start < to && from < s.end; });
}

// The median score of the seconds that no filter segment touches; false
// where there are none to judge by.
bool ProgrammeMedian(const std::vector<TimeSpan>& commercial,
                     const std::vector<double>& secondScores, double& median) {
  std::vector<double> outside;
  for (std::size_t s = 0; s < secondScores.size(); ++s) {
    const auto from = static_cast<double>(s);
    if (!InsideAny(from, from + 1.0, commercial)) {
      outside.push_back(secondScores[s]);
    }
  }
  if (outside.empty()) {
    return false;
  }
  const auto middle = outside.begin() + static_cast<std::ptrdiff_t>(outside.size() / 2);
  std::nth_element(outside.begin(), middle, outside.end());
  median = *middle;
  return true;
}

// The mean score of the whole seconds within [from, to).
double MeanScore(const std::vector<double>& secondScores, double from, double to) {
  const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(from)));
  const auto last = std::min(secondScores.size(), static_cast<std::size_t>(std::ceil(to)));
  if (last <= first) {
    return 0.0;
  }
  double sum = 0.0;
  for (std::size_t s = first; s < last; ++s) {
    sum += secondScores[s];
  }
  return sum / static_cast<double>(last - first);
}

}  // namespace

std::vector<TimeSpan> PartsToKeep(const std::vector<TimeSpan>& commercial,
                                  const std::vector<TimeSpan>& decided,
                                  const std::vector<double>& secondScores,
                                  const ExtentRules& rules) {
  std::vector<TimeSpan> kept;
  double programme = 0.0;
  if (!ProgrammeMedian(commercial, secondScores, programme)) {
    return kept;
  }
  for (const TimeSpan& segment : commercial) {
    for (const TimeSpan& part : LeftOut(segment, decided)) {
      if (part.end - part.start >= rules.shortestPart &&
          MeanScore(secondScores, part.start, part.end) - programme > rules.aboveProgramme) {
        kept.push_back(part);
      }
    }
  }
  return kept;
}

}  // namespace tessaly::verification
