// SPDX-License-Identifier: MIT
#include "tools/verification/recording_verifier.h"

#include <algorithm>

namespace tessaly::verification {
namespace {

bool Overlaps(const TimeSpan& a, const TimeSpan& b) {
  return a.start < b.end && b.start < a.end;
}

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

// The airings elsewhere of the stretches placed as spots inside `span`.
std::vector<std::string> AiringsInside(const std::vector<RecurringStretch>& recurring,
                                       const TimeSpan& span, const RepetitionRules& rules) {
  std::vector<std::string> matches;
  for (const RecurringStretch& stretch : recurring) {
    if (stretch.span.start < span.end && span.start < stretch.span.end &&
        PlacementOf(stretch, rules) == Placement::kSpot) {
      matches.insert(matches.end(), stretch.partners.begin(), stretch.partners.end());
    }
  }
  return matches;
}

// A decided break, or a part of a filter segment kept beside it, or both
// once they touch.
struct Verdict {
  DecidedBreak decided;
  bool keptFromFilter = false;
};

std::vector<Verdict> WithKeptParts(const std::vector<DecidedBreak>& breaks,
                                   const std::vector<TimeSpan>& kept) {
  std::vector<Verdict> all;
  for (const DecidedBreak& decided : breaks) {
    all.push_back({decided, false});
  }
  for (const TimeSpan& part : kept) {
    Verdict verdict;
    verdict.decided.span = part;
    verdict.keptFromFilter = true;
    all.push_back(verdict);
  }
  std::sort(all.begin(), all.end(), [](const Verdict& a, const Verdict& b) {
    return a.decided.span.start < b.decided.span.start;
  });
  std::vector<Verdict> joined;
  for (const Verdict& verdict : all) {
    if (!joined.empty() && verdict.decided.span.start <= joined.back().decided.span.end) {
      Verdict& last = joined.back();
      last.decided.span.end = std::max(last.decided.span.end, verdict.decided.span.end);
      last.decided.edges += verdict.decided.edges;
      last.decided.rhythm += verdict.decided.rhythm;
      last.decided.content += verdict.decided.content;
      last.decided.repetition += verdict.decided.repetition;
      last.keptFromFilter = last.keptFromFilter || verdict.keptFromFilter;
    } else {
      joined.push_back(verdict);
    }
  }
  return joined;
}

// The quiet line below which a tenth counts as silent: well under any
// programme's speech, above a fade's noise.
constexpr double kQuietBelowLoudnessDb = 30.0;

}  // namespace

SoundSummary RecordingSound(const RecordingEvidence& evidence) {
  return SoundSummary(evidence.blocks.tenths, evidence.blocks.loudnessDb - kQuietBelowLoudnessDb);
}

std::vector<ItemEdge> RecordingEdges(const RecordingEvidence& evidence, const SoundSummary& sound,
                                     const VerificationSettings& settings) {
  const std::vector<ItemGap> gaps =
      FindItemGaps(evidence.blocks.quiet, evidence.blocks.loudnessDb, settings.gaps);
  return FindItemEdges(gaps, sound, evidence.blocks.loudnessDb, settings.edges,
                       settings.cues.On(Cue::kCuts));
}

std::vector<double> ClearItemEdgeTimes(const RecordingEvidence& evidence,
                                       const VerificationSettings& settings) {
  std::vector<double> times;
  for (const ItemEdge& edge : RecordingEdges(evidence, RecordingSound(evidence), settings)) {
    if (EdgeScore(edge, settings.weights, settings.cues) > 0.0) {
      times.push_back(edge.time);
    }
  }
  return times;
}

std::vector<SecondContrast> RecordingContrast(const RecordingEvidence& evidence,
                                              const SoundSummary& sound,
                                              const VerificationSettings& settings) {
  return ProgrammeContrast(sound, evidence.blocks.loudnessDb, settings.contrastWindowSeconds);
}

VerifiedSegments VerifyRecording(const std::vector<TimeSpan>& commercial,
                                 const RecordingEvidence& evidence,
                                 const VerificationSettings& settings) {
  const SoundSummary sound = RecordingSound(evidence);
  DecisionInputs inputs;
  inputs.edges = RecordingEdges(evidence, sound, settings);
  inputs.secondScores =
      SecondScores(RecordingContrast(evidence, sound, settings), settings.weights, settings.cues);
  inputs.filterFindings.push_back(commercial);
  inputs.filterFindings.insert(inputs.filterFindings.end(), evidence.otherModes.begin(),
                               evidence.otherModes.end());
  inputs.durationSeconds = evidence.durationSeconds;
  if (!evidence.recurring.empty()) {
    inputs.repetitionScores = RepetitionScores(evidence.recurring, evidence.durationSeconds,
                                               evidence.otherRecordings, settings.repetition);
  }
  const std::vector<DecidedBreak> decidedBreaks =
      DecideBreaks(inputs, settings.weights, settings.cues);
  std::vector<TimeSpan> decidedSpans;
  for (const DecidedBreak& decided : decidedBreaks) {
    decidedSpans.push_back(decided.span);
  }
  const std::vector<Verdict> breaks = WithKeptParts(
      decidedBreaks,
      settings.cues.On(Cue::kFilter)
          ? PartsToKeep(commercial, decidedSpans, inputs.secondScores, settings.extent)
          : std::vector<TimeSpan>{});

  VerifiedSegments result;
  for (const Verdict& verdict : breaks) {
    const DecidedBreak& decided = verdict.decided;
    result.commercial.push_back(decided.span);
    TimeSpan before;
    bool any = false;
    for (const TimeSpan& segment : commercial) {
      if (Overlaps(segment, decided.span)) {
        before =
            any ? TimeSpan{std::min(before.start, segment.start), std::max(before.end, segment.end)}
                : segment;
        any = true;
      }
    }
    // What spoke for the break, besides where it lies.
    std::vector<std::string> support;
    if (decided.edges > 0.0) {
      support.push_back(kReasonItemEdges);
    }
    if (decided.rhythm > 0.0) {
      support.push_back(kReasonSpotLengths);
    }
    if (decided.content > 0.0) {
      support.push_back(kReasonSoundOfSpots);
    }
    if (verdict.keptFromFilter) {
      support.push_back(kReasonUnlikeItsProgramme);
    }
    std::vector<std::string> matches;
    if (decided.repetition > 0.0) {
      support.push_back(kReasonAirsAgain);
      matches = AiringsInside(evidence.recurring, decided.span, settings.repetition);
    }
    if (!any) {
      if (support.empty()) {
        support.push_back(kReasonItemEdges);
      }
      result.changes.push_back(
          {ChangeKind::kAdded, {}, decided.span, std::move(support), std::move(matches)});
    } else if (!(before == decided.span)) {
      support.insert(support.begin(), kReasonMovedToEdges);
      result.changes.push_back(
          {ChangeKind::kMoved, before, decided.span, std::move(support), std::move(matches)});
    }
  }
  for (const TimeSpan& segment : commercial) {
    const bool kept = std::any_of(breaks.begin(), breaks.end(), [&](const Verdict& b) {
      return Overlaps(segment, b.decided.span);
    });
    if (kept) {
      continue;
    }
    // Positive evidence of programme: a stretch inside it longer than any
    // item, with no edge to end an item at.
    double last = segment.start;
    double longest = 0.0;
    for (const ItemEdge& edge : inputs.edges) {
      if (edge.time > segment.start && edge.time < segment.end &&
          EdgeScore(edge, settings.weights, settings.cues) >= settings.weights.weakestEdge) {
        longest = std::max(longest, edge.time - last);
        last = edge.time;
      }
    }
    longest = std::max(longest, segment.end - last);
    const char* reason =
        longest > settings.weights.longestItem ? kReasonLongItem : kReasonWeakEdges;
    result.changes.push_back({ChangeKind::kDropped, segment, {}, {reason}, {}});
  }
  std::sort(result.changes.begin(), result.changes.end(),
            [](const SegmentChange& a, const SegmentChange& b) {
              const double at = a.kind == ChangeKind::kAdded ? a.after.start : a.before.start;
              const double bt = b.kind == ChangeKind::kAdded ? b.after.start : b.before.start;
              return at < bt;
            });
  result.programme = Complement(result.commercial, evidence.durationSeconds);
  return result;
}

}  // namespace tessaly::verification
