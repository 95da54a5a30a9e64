// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/recurring_stretches.h"

#include <algorithm>
#include <cstdio>

namespace tessaly::cut {
namespace {

using verification::TimeSpan;

double Overlap(const TimeSpan& a, const TimeSpan& b) {
  return std::min(a.end, b.end) - std::max(a.start, b.start);
}

// Airings of one stretch seen through different partners overlap by most
// of the shorter: a partner that shares a neighbour too gives a longer one.
bool OneStretch(const TimeSpan& a, const TimeSpan& b) {
  return Overlap(a, b) > 0.5 * std::min(a.end - a.start, b.end - b.start);
}

std::string AiredAt(const std::string& name, double seconds) {
  char at[32];
  std::snprintf(at, sizeof at, "@%.2f", seconds);
  return name + at;
}

}  // namespace

std::vector<verification::RecurringStretch> RecurringStretches(
    const std::vector<fingerprint::Recurrence>& recurrences, double duration,
    const PartnerStretches& partnerStretches, const PartnerName& partnerName,
    const verification::RepetitionRules& rules) {
  std::vector<TimeSpan> here;
  for (const fingerprint::Recurrence& r : recurrences) {
    here.push_back({r.start, r.end});
  }
  std::sort(here.begin(), here.end(),
            [](const TimeSpan& a, const TimeSpan& b) { return a.start < b.start; });
  // Groups of recurrences, each one stretch: the part all of them share.
  std::vector<std::vector<std::size_t>> groups;
  std::vector<TimeSpan> spans;
  for (std::size_t i = 0; i < recurrences.size(); ++i) {
    const TimeSpan span{recurrences[i].start, recurrences[i].end};
    std::size_t g = 0;
    while (g < spans.size() && !OneStretch(spans[g], span)) {
      ++g;
    }
    if (g == spans.size()) {
      groups.push_back({i});
      spans.push_back(span);
    } else {
      groups[g].push_back(i);
      spans[g] = {std::max(spans[g].start, span.start), std::min(spans[g].end, span.end)};
    }
  }
  std::vector<verification::RecurringStretch> stretches;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    verification::RecurringStretch stretch;
    stretch.span = spans[g];
    stretch.airings.push_back(verification::SidesOf(stretch.span, here, duration, rules));
    for (const std::size_t i : groups[g]) {
      const fingerprint::Recurrence& r = recurrences[i];
      const double shift = r.partnerStart - r.start;
      const TimeSpan there{stretch.span.start + shift, stretch.span.end + shift};
      std::vector<TimeSpan> near = partnerStretches(r.partner, there.start - rules.programmeStretch,
                                                    there.end + rules.programmeStretch);
      std::sort(near.begin(), near.end(),
                [](const TimeSpan& a, const TimeSpan& b) { return a.start < b.start; });
      // The partner's length is not needed: an airing's side is judged
      // within programmeStretch of it, and the partner's material there is
      // what `near` covers.
      stretch.airings.push_back(
          verification::SidesOf(there, near, there.end + rules.programmeStretch, rules));
      stretch.partners.push_back(AiredAt(partnerName(r.partner), there.start));
    }
    stretches.push_back(std::move(stretch));
  }
  return stretches;
}

}  // namespace tessaly::cut
