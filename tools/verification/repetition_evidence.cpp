// SPDX-License-Identifier: MIT
#include "tools/verification/repetition_evidence.h"

#include <algorithm>
#include <cmath>

namespace tessaly::verification {
namespace {

// Of two recurring stretches, the other one overlaps this one only where
// their shared gap lies (an end within the neighbour gap).
bool Distinct(const TimeSpan& a, const TimeSpan& b, double gap) {
  const double overlap = std::min(a.end, b.end) - std::max(a.start, b.start);
  return overlap < gap;
}

}  // namespace

AiringSides SidesOf(const TimeSpan& span, const std::vector<TimeSpan>& recurring, double duration,
                    const RepetitionRules& rules) {
  // The nearest end of another stretch before this one, and the nearest
  // start after it.
  double before = -1e300, after = 1e300;
  for (const TimeSpan& other : recurring) {
    if (!Distinct(span, other, rules.neighbourGap)) {
      continue;
    }
    if (other.end <= span.start + rules.neighbourGap && other.start < span.start) {
      before = std::max(before, other.end);
    }
    if (other.start >= span.end - rules.neighbourGap && other.end > span.end) {
      after = std::min(after, other.start);
    }
  }
  const auto side = [&](double freeFor, double roomFor) {
    if (freeFor <= rules.neighbourGap) {
      return Side::kRecurring;
    }
    if (freeFor >= rules.programmeStretch && roomFor >= rules.programmeStretch) {
      return Side::kProgramme;
    }
    return Side::kUnknown;
  };
  AiringSides sides;
  sides.before = side(span.start - before, span.start);
  sides.after = side(after - span.end, duration - span.end);
  return sides;
}

Placement PlacementOf(const RecurringStretch& stretch, const RepetitionRules& rules) {
  const double length = stretch.span.end - stretch.span.start;
  if (stretch.airings.empty()) {
    return Placement::kNone;
  }
  if (length > rules.longestSpot) {
    return Placement::kProgramme;
  }
  // Programme on one side wherever that side is known, in enough airings to
  // tell: one airing whose episode happens to hold a stretch that recurs
  // (a bed, a sting) leaves that side unknown, not recurring.
  const auto always = [&](Side AiringSides::*side) {
    const auto programme =
        std::count_if(stretch.airings.begin(), stretch.airings.end(),
                      [&](const AiringSides& a) { return a.*side == Side::kProgramme; });
    const bool recurring =
        std::any_of(stretch.airings.begin(), stretch.airings.end(),
                    [&](const AiringSides& a) { return a.*side == Side::kRecurring; });
    return static_cast<std::size_t>(programme) >= rules.placedByAirings && !recurring;
  };
  // Titles, credits, bumpers and jingles, whatever their length.
  if (always(&AiringSides::before) || always(&AiringSides::after)) {
    return Placement::kProgramme;
  }
  if (length < rules.shortestSpot) {
    // A sting that opens or closes the programme beside it (a news jingle
    // before the news and after it, so on either side) and never sits
    // between two recurring stretches, as a break's own sting would.
    const auto programmeBeside =
        std::count_if(stretch.airings.begin(), stretch.airings.end(), [](const AiringSides& a) {
          return a.before == Side::kProgramme || a.after == Side::kProgramme;
        });
    const bool amongSpots =
        std::any_of(stretch.airings.begin(), stretch.airings.end(), [](const AiringSides& a) {
          return a.before == Side::kRecurring && a.after == Side::kRecurring;
        });
    return static_cast<std::size_t>(programmeBeside) >= rules.placedByAirings && !amongSpots
               ? Placement::kProgramme
               : Placement::kNone;
  }
  // A spot has a recurring neighbour in at least one airing: the run of a
  // break. A lone stretch between one-off material is judged by the rest.
  const bool inRun =
      std::any_of(stretch.airings.begin(), stretch.airings.end(), [](const AiringSides& a) {
        return a.before == Side::kRecurring || a.after == Side::kRecurring;
      });
  return inRun ? Placement::kSpot : Placement::kNone;
}

std::vector<double> RepetitionScores(const std::vector<RecurringStretch>& stretches,
                                     double duration, std::size_t otherRecordings,
                                     const RepetitionRules& rules) {
  const auto seconds = static_cast<std::size_t>(std::max(0.0, std::ceil(duration)));
  std::vector<double> scores(seconds, 0.0);
  std::vector<bool> recurs(seconds, false);
  std::size_t spots = 0;
  for (const RecurringStretch& stretch : stretches) {
    const Placement placement = PlacementOf(stretch, rules);
    spots += placement == Placement::kSpot ? 1 : 0;
    const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(stretch.span.start)));
    const auto last =
        std::min(seconds, static_cast<std::size_t>(std::max(0.0, std::ceil(stretch.span.end))));
    for (std::size_t s = first; s < last; ++s) {
      recurs[s] = true;
    }
    if (placement == Placement::kNone) {
      continue;
    }
    const double perSecond =
        placement == Placement::kSpot ? rules.spotPerSecond : -rules.programmePerSecond;
    // Each second gets the share of it the stretch covers; where airings
    // overlap, the strongest counts.
    for (std::size_t s = first; s < last; ++s) {
      const double from = std::max(stretch.span.start, static_cast<double>(s));
      const double to = std::min(stretch.span.end, static_cast<double>(s + 1));
      const double vote = perSecond * std::max(0.0, to - from);
      if (std::abs(vote) > std::abs(scores[s])) {
        scores[s] = vote;
      }
    }
  }
  if (spots >= rules.knownChannel && otherRecordings >= rules.knownRecordings) {
    for (std::size_t s = 0; s < seconds; ++s) {
      if (!recurs[s]) {
        scores[s] = -rules.unrepeatedPerSecond;
      }
    }
  }
  return scores;
}

}  // namespace tessaly::verification
