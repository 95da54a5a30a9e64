// SPDX-License-Identifier: MIT
#include "detection/mode11/finish_pass.h"

#include <utility>

#include "detection/mode11/boundary_extraction.h"
#include "detection/mode11/candidate_scoring.h"
#include "detection/mode11/segment_classification.h"
#include "detection/shared/profile_scan.h"

namespace tessaly::mode11 {
namespace {

constexpr double kShortestCountedGap = 0.2;
constexpr double kLongestCountedGap = 62.0;
constexpr double kShortestSpotGap = 13.0;
// A candidate scoring below this does not count toward the stop limit.
constexpr double kWeakScore = 0.1;
// The bar a first non-zero total sets for the choice lies this much below
// it. Any positive margin chooses the same: the first non-zero candidate
// always clears its own bar, so the choice is the earliest best total
// whenever some total is non-zero. The margin is kept as the rule is
// stated; only a margin of zero or less would change what is chosen.
constexpr double kChoiceMargin = 0.1;

std::optional<detection::ProfileTrial> TryProfile(const std::vector<SilenceEvent>& events,
                                                  std::int64_t secondCount,
                                                  const FinishSettings& settings,
                                                  std::int32_t profileIndex, ScanState& scan) {
  const std::vector<double> boundaries = ExtractBoundaries(
      detection::EventTimesOf(events, profileIndex), secondCount, scan.denseBoundaries);
  if (boundaries.size() < 2) return std::nullopt;
  detection::ProfileTrial trial;
  trial.rhythmRatio = RhythmRatio(boundaries);
  ClassifySegments(boundaries, secondCount, settings.segmentLengthLimit, trial.programme,
                   trial.commercial);
  const ScoringSettings scoring{settings.overrideLimitActive, settings.longPieceRule,
                                settings.lengthClass};
  trial.segmentScore =
      ScoreCandidate(trial.programme, trial.commercial, secondCount, scan.denseBoundaries, scoring);
  return trial;
}

}  // namespace

double RhythmRatio(const std::vector<double>& boundaries) {
  if (boundaries.size() < 2) return 0.0;
  std::int32_t counted = 0;
  std::int32_t hits = 0;
  for (std::size_t i = 1; i < boundaries.size(); ++i) {
    const double gap = boundaries[i] - boundaries[i - 1];
    if (gap > kShortestCountedGap && gap <= kLongestCountedGap) {
      ++counted;
      if (gap > kShortestSpotGap) ++hits;
    }
  }
  return detection::GuardedRatio(hits, counted);
}

std::optional<std::size_t> ChooseCandidate(const std::vector<Candidate>& candidates) {
  double bar = 0.0;
  if (candidates.size() >= 2) {
    for (const Candidate& candidate : candidates) {
      if (candidate.totalScore != 0.0) {
        bar = candidate.totalScore - kChoiceMargin;
        break;
      }
    }
  }
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].totalScore > bar) {
      chosen = i;
      bar = candidates[i].totalScore;
    }
  }
  return chosen;
}

void RunFinishPass(const std::vector<SilenceEvent>& silenceEvents, std::int64_t frameCount,
                   const std::vector<ProfileEntry>& profiles, const FinishSettings& settings,
                   ScanState& scan, AnalysisResults& results) {
  scan.useChannelCues = false;
  std::vector<Candidate> candidates;
  if (!silenceEvents.empty()) {
    const std::int64_t secondCount = RecordingSeconds(frameCount, settings.blockSeconds);
    detection::ProfileScanRules rules;
    rules.tryProfile = [&](std::int32_t profileIndex, ScanState& state) {
      return TryProfile(silenceEvents, secondCount, settings, profileIndex, state);
    };
    rules.weakScore = kWeakScore;
    rules.scoreWeight = settings.scoreWeight;
    candidates = detection::ScanProfiles(profiles.size(), rules, scan);
  }
  detection::TakeChosenCandidate(std::move(candidates), ChooseCandidate, results);
}

}  // namespace tessaly::mode11
