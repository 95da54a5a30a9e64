// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/recurring_stretches.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace tessaly::cut {
namespace {

using verification::TimeSpan;

// Ends of matches nearer than this are one end: the fingerprint places an
// end to within a few hops, and no item is this short.
constexpr double kSameEndSeconds = 1.0;

struct Boundary {
  double time = 0.0;
  bool itemEdge = false;
};

// Where stretches may start or end: every end of a match, and every item
// edge that lies inside one. Ends that fall together are one, placed at the
// item edge among them when there is one (the edge is measured to the
// 10 ms block, a match's end to the hop).
std::vector<Boundary> Boundaries(const std::vector<fingerprint::Recurrence>& recurrences,
                                 const std::vector<double>& itemEdges) {
  std::vector<Boundary> all;
  for (const fingerprint::Recurrence& r : recurrences) {
    all.push_back({r.start, false});
    all.push_back({r.end, false});
  }
  for (const double edge : itemEdges) {
    const bool inside =
        std::any_of(recurrences.begin(), recurrences.end(), [&](const fingerprint::Recurrence& r) {
          return edge > r.start - kSameEndSeconds && edge < r.end + kSameEndSeconds;
        });
    if (inside) {
      all.push_back({edge, true});
    }
  }
  std::sort(all.begin(), all.end(),
            [](const Boundary& a, const Boundary& b) { return a.time < b.time; });
  std::vector<Boundary> merged;
  double clusterStart = 0.0;
  for (const Boundary& b : all) {
    if (merged.empty() || b.time - clusterStart >= kSameEndSeconds) {
      merged.push_back(b);
      clusterStart = b.time;
    } else if (b.itemEdge && !merged.back().itemEdge) {
      merged.back() = b;
    }
  }
  return merged;
}

// The matches that cover the middle of [from, to].
std::vector<std::size_t> Covering(const std::vector<fingerprint::Recurrence>& recurrences,
                                  double from, double to) {
  const double middle = 0.5 * (from + to);
  std::vector<std::size_t> covering;
  for (std::size_t i = 0; i < recurrences.size(); ++i) {
    if (recurrences[i].start < middle && recurrences[i].end > middle) {
      covering.push_back(i);
    }
  }
  return covering;
}

// Two sets of matches (sorted) are one stretch's when they share at least
// half of their union: a title matched through every day, and through one
// spot that shares a few seconds of its music bed, is still the title.
bool SamePartners(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
  std::vector<std::size_t> shared;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(shared));
  return 2 * shared.size() >= a.size() + b.size() - shared.size();
}

// The matches that cover more than half of `span`: its airings elsewhere.
std::vector<std::size_t> AiringsOf(const std::vector<fingerprint::Recurrence>& recurrences,
                                   const TimeSpan& span) {
  std::vector<std::size_t> airings;
  for (std::size_t i = 0; i < recurrences.size(); ++i) {
    const double shared =
        std::min(span.end, recurrences[i].end) - std::max(span.start, recurrences[i].start);
    if (shared > 0.5 * (span.end - span.start)) {
      airings.push_back(i);
    }
  }
  return airings;
}

struct Piece {
  TimeSpan span;
  std::vector<std::size_t> matches;
};

// The recording's recurring time cut where the partners change: the same
// last spot before a title on two days is one match across both, but the
// title also airs with every other day and the spot in other breaks, so
// the two are cut apart, at the item edge between them. Each stretch is
// one item, or a run of items that always air together.
std::vector<Piece> Pieces(const std::vector<fingerprint::Recurrence>& recurrences,
                          const std::vector<double>& itemEdges) {
  const std::vector<Boundary> boundaries = Boundaries(recurrences, itemEdges);
  std::vector<Piece> pieces;
  std::vector<std::size_t> lastCovering;
  for (std::size_t k = 0; k + 1 < boundaries.size(); ++k) {
    const TimeSpan span{boundaries[k].time, boundaries[k + 1].time};
    std::vector<std::size_t> covering = Covering(recurrences, span.start, span.end);
    if (covering.empty()) {
      lastCovering.clear();
      continue;
    }
    const bool joins = !pieces.empty() && pieces.back().span.end == span.start &&
                       SamePartners(lastCovering, covering);
    if (joins) {
      pieces.back().span.end = span.end;
    } else {
      pieces.push_back({span, {}});
    }
    lastCovering = std::move(covering);
  }
  for (Piece& piece : pieces) {
    piece.matches = AiringsOf(recurrences, piece.span);
  }
  return pieces;
}

std::string AiredAt(const std::string& name, double seconds) {
  char at[32];
  std::snprintf(at, sizeof at, "@%.2f", seconds);
  return name + at;
}

}  // namespace

std::vector<verification::RecurringStretch> RecurringStretches(
    const std::vector<fingerprint::Recurrence>& recurrences, double duration,
    const std::vector<double>& itemEdges, const PartnerStretches& partnerStretches,
    const PartnerName& partnerName, const verification::RepetitionRules& rules) {
  const std::vector<Piece> pieces = Pieces(recurrences, itemEdges);
  std::vector<TimeSpan> here;
  for (const Piece& piece : pieces) {
    here.push_back(piece.span);
  }
  std::vector<verification::RecurringStretch> stretches;
  for (const Piece& piece : pieces) {
    verification::RecurringStretch stretch;
    stretch.span = piece.span;
    stretch.airings.push_back(verification::SidesOf(stretch.span, here, duration, rules));
    for (const std::size_t i : piece.matches) {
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
