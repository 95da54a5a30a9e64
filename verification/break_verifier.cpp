#include "verification/break_verifier.h"

#include <algorithm>
#include <cmath>

namespace tessaly::verification {
namespace {

bool Overlaps(const TimeSpan& a, const TimeSpan& b) {
  return a.start < b.end && b.start < a.end;
}

struct Working {
  TimeSpan span;
  TimeSpan before;
  bool added = false;
  std::vector<std::string> reasons;
  bool confirmed = true;  // sits on a spot rhythm
};

std::vector<TimeSpan> Complement(const std::vector<TimeSpan>& commercial, double duration) {
  std::vector<TimeSpan> programme;
  double at = 0.0;
  for (const TimeSpan& span : commercial) {
    if (span.start > at) {
      programme.push_back({at, span.start});
    }
    at = std::max(at, span.end);
  }
  if (duration > at) {
    programme.push_back({at, duration});
  }
  return programme;
}

bool AnyGapBetween(const std::vector<SilenceGap>& gaps, double from, double to) {
  constexpr double kSameGap = 0.05;
  return std::any_of(gaps.begin(), gaps.end(), [&](const SilenceGap& gap) {
    return gap.Centre() > from + kSameGap && gap.Centre() < to - kSameGap;
  });
}

double LongestSpot(const SpotRhythm& rhythm) {
  double longest = 0.0;
  for (const double seconds : rhythm.spotSeconds) {
    longest = std::max(longest, seconds);
  }
  return longest + rhythm.toleranceSeconds;
}

bool InsideAny(const std::vector<SpotChain>& chains, double t) {
  return std::any_of(chains.begin(), chains.end(),
                     [&](const SpotChain& c) { return t >= c.start && t <= c.end; });
}

}  // namespace

double SameSilencePerMinute(const SpotChain& chain, const std::vector<SpotChain>& chains,
                            const std::vector<SilenceGap>& gaps, double durationSeconds,
                            double aroundSeconds, const SpotRhythm& rhythm) {
  constexpr double kFewestSeconds = 10.0;
  constexpr double kStep = 0.1;  // the level blocks' length
  const TimeSpan around[] = {{std::max(0.0, chain.start - aroundSeconds), chain.start},
                             {chain.end, std::min(durationSeconds, chain.end + aroundSeconds)}};
  // Programme time: the windows less what other chains cover, in steps of
  // the level blocks.
  double programme = 0.0;
  for (const TimeSpan& span : around) {
    const auto steps = static_cast<long>(std::ceil((span.end - span.start) / kStep));
    for (long k = 0; k < steps; ++k) {
      const double t = span.start + (static_cast<double>(k) + 0.5) * kStep;
      if (t < span.end && !InsideAny(chains, t)) {
        programme += kStep;
      }
    }
  }
  if (programme < kFewestSeconds) {
    return 0.0;
  }
  int same = 0;
  for (const SilenceGap& gap : gaps) {
    const double c = gap.Centre();
    const bool inWindow = std::any_of(std::begin(around), std::end(around),
                                      [&](const TimeSpan& w) { return c > w.start && c < w.end; });
    if (inWindow && !InsideAny(chains, c) &&
        (AlikeSilence(gap.openingDb, chain.silenceDb, rhythm) ||
         AlikeSilence(gap.closingDb, chain.silenceDb, rhythm))) {
      ++same;
    }
  }
  return 60.0 * same / programme;
}

VerifiedSegments VerifyBreaks(const std::vector<TimeSpan>& commercial,
                              const std::vector<SilenceGap>& gaps, double durationSeconds,
                              const VerificationRules& rules) {
  const std::vector<SpotChain> found =
      FindSpotChains(gaps, rules.rhythm, std::min(rules.spotsToConfirm, rules.spotsToAdd));
  std::vector<SpotChain> chains;
  std::vector<TimeSpan> programmePauses;  // runs set aside as a programme's pauses
  for (const SpotChain& chain : found) {
    if (rules.rejectProgrammePauses &&
        SameSilencePerMinute(chain, found, gaps, durationSeconds, rules.programmeAroundSeconds,
                             rules.rhythm) > rules.programmePausesPerMinute) {
      programmePauses.push_back({chain.start, chain.end});
    } else {
      chains.push_back(chain);
    }
  }
  VerifiedSegments result;
  std::vector<Working> kept;
  std::vector<bool> chainUsed(chains.size(), false);

  for (const TimeSpan& segment : commercial) {
    std::vector<std::size_t> support;
    for (std::size_t c = 0; c < chains.size(); ++c) {
      if (chains[c].spots >= rules.spotsToConfirm &&
          Overlaps(segment, {chains[c].start, chains[c].end})) {
        support.push_back(c);
      }
    }
    if (support.empty()) {
      if (rules.dropWithoutRhythm) {
        const bool pauses = std::any_of(programmePauses.begin(), programmePauses.end(),
                                        [&](const TimeSpan& p) { return Overlaps(segment, p); });
        result.changes.push_back({ChangeKind::kDropped,
                                  segment,
                                  {},
                                  {pauses ? kReasonProgrammePauses : kReasonNoSpotRhythm}});
      } else {
        kept.push_back({segment, segment, false, {}, false});
      }
      continue;
    }
    if (!rules.snapToGaps) {
      kept.push_back({segment, segment, false, {}});
      for (const std::size_t c : support) {
        chainUsed[c] = true;
      }
      continue;
    }
    for (const std::size_t c : support) {
      chainUsed[c] = true;
      const TimeSpan snapped{chains[c].start, chains[c].end};
      kept.push_back({snapped, segment, false, {}});
      if (!(snapped == segment)) {
        kept.back().reasons.push_back(kReasonSnappedToGaps);
      }
    }
  }

  // A break cut by the start or the end of the recording: what lies between
  // it and the edge is no longer than a spot and has no gap in it.
  const double longest = LongestSpot(rules.rhythm);
  const auto runsFromStart = [&](const TimeSpan& span) {
    return span.start > 0.0 && span.start <= longest && !AnyGapBetween(gaps, 0.0, span.start);
  };
  const auto runsToEnd = [&](const TimeSpan& span) {
    return span.end < durationSeconds && durationSeconds - span.end <= longest &&
           !AnyGapBetween(gaps, span.end, durationSeconds);
  };

  if (rules.addMissedBreaks) {
    for (std::size_t c = 0; c < chains.size(); ++c) {
      const TimeSpan span{chains[c].start, chains[c].end};
      const bool covered = std::any_of(kept.begin(), kept.end(),
                                       [&](const Working& w) { return Overlaps(w.span, span); });
      // The piece cut by an edge counts as one of the run's spots when the
      // run is carried to that edge.
      int spots = chains[c].spots;
      if (rules.extendToEdges) {
        spots += (runsFromStart(span) ? 1 : 0) + (runsToEnd(span) ? 1 : 0);
      }
      if (!chainUsed[c] && !covered && spots >= rules.spotsToAdd) {
        kept.push_back({span, {}, true, {kReasonMissedBreak}});
      }
    }
  }

  std::sort(kept.begin(), kept.end(),
            [](const Working& a, const Working& b) { return a.span.start < b.span.start; });
  // Segments that now overlap (two filter segments on one break) become one.
  std::vector<Working> joined;
  for (Working& w : kept) {
    if (!joined.empty() && w.span.start <= joined.back().span.end) {
      Working& into = joined.back();
      into.span.end = std::max(into.span.end, w.span.end);
      into.reasons.insert(into.reasons.end(), w.reasons.begin(), w.reasons.end());
      into.confirmed = into.confirmed || w.confirmed;
      continue;
    }
    joined.push_back(std::move(w));
  }

  if (rules.extendToEdges && !joined.empty()) {
    Working& first = joined.front();
    if (first.confirmed && runsFromStart(first.span)) {
      first.span.start = 0.0;
      first.reasons.push_back(kReasonRunsFromStart);
    }
    Working& last = joined.back();
    if (last.confirmed && runsToEnd(last.span)) {
      last.span.end = durationSeconds;
      last.reasons.push_back(kReasonRunsToEnd);
    }
  }

  for (Working& w : joined) {
    result.commercial.push_back(w.span);
    if (w.added) {
      result.changes.push_back({ChangeKind::kAdded, {}, w.span, std::move(w.reasons)});
    } else if (!w.reasons.empty()) {
      std::sort(w.reasons.begin(), w.reasons.end());
      w.reasons.erase(std::unique(w.reasons.begin(), w.reasons.end()), w.reasons.end());
      result.changes.push_back({ChangeKind::kMoved, w.before, w.span, std::move(w.reasons)});
    }
  }
  std::sort(result.changes.begin(), result.changes.end(),
            [](const SegmentChange& a, const SegmentChange& b) {
              const double at = a.kind == ChangeKind::kAdded ? a.after.start : a.before.start;
              const double bt = b.kind == ChangeKind::kAdded ? b.after.start : b.before.start;
              return at < bt;
            });
  result.programme = Complement(result.commercial, durationSeconds);
  return result;
}

}  // namespace tessaly::verification
