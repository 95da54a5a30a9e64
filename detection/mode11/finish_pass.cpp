#include "detection/mode11/finish_pass.h"

#include <cmath>
#include <utility>

#include "detection/mode11/boundary_extraction.h"
#include "detection/mode11/candidate_scoring.h"
#include "detection/mode11/segment_classification.h"

namespace tessaly::mode11 {
namespace {

constexpr double kShortestCountedGap = 0.2;
constexpr double kLongestCountedGap = 62.0;
constexpr double kShortestSpotGap = 13.0;
constexpr double kDenominatorGuard = 1e-8;
// A candidate scoring below this does not count toward the stop limit.
constexpr double kWeakScore = 0.1;
// The bar a first non-zero total sets for the choice lies this much below it.
constexpr double kChoiceMargin = 0.1;
// Where a scan that met its stop rule leaves the profile index.
constexpr std::int32_t kScanFinished = 20;

bool ProfilesLeft(const ScanState& scan, std::size_t profileCount) {
  return static_cast<std::uint32_t>(scan.profileIndex) < profileCount;
}

void SelectEventTimes(const std::vector<SilenceEvent>& events, std::int32_t profileIndex,
                      std::vector<double>& times) {
  times.clear();
  for (const SilenceEvent& event : events) {
    if (event.profileId == profileIndex) times.push_back(event.timeSeconds);
  }
}

// Tries the profiles from scan.profileIndex on, one candidate per hit, until
// the stop rule holds or the profiles run out.
std::vector<Candidate> ScanProfiles(const std::vector<SilenceEvent>& events,
                                    std::int64_t secondCount, std::size_t profileCount,
                                    const FinishSettings& settings, ScanState& scan) {
  const ScoringSettings scoring{settings.overrideLimitActive, settings.variantFlag11,
                                settings.lengthClass};
  std::vector<Candidate> candidates;
  std::vector<double> eventTimes;
  ResultList programme;
  ResultList commercial;
  while (true) {
    std::vector<double> boundaries;
    bool hit = false;
    while (ProfilesLeft(scan, profileCount)) {
      SelectEventTimes(events, scan.profileIndex, eventTimes);
      boundaries = ExtractBoundaries(eventTimes, secondCount, scan.denseBoundaries);
      if (boundaries.size() >= 2) {
        hit = true;
        break;
      }
      ++scan.profileIndex;
    }
    if (!hit) break;

    const double rhythm = RhythmRatio(boundaries);
    ClassifySegments(boundaries, secondCount, settings.segmentLengthLimit, programme, commercial);
    const double score =
        ScoreCandidate(programme, commercial, secondCount, scan.denseBoundaries, scoring);
    if (score > 0.0) ++scan.positiveScoreCount;
    // The rhythm alone never makes a total.
    const double total = score != 0.0 ? score * settings.scoreWeight + rhythm : 0.0;
    candidates.push_back(
        {programme, commercial, total, static_cast<double>(scan.profileIndex), rhythm});
    if (score < kWeakScore) ++scan.candidateLimit;

    if (!ProfilesLeft(scan, profileCount) || scan.positiveScoreCount >= scan.candidateLimit) {
      scan.profileIndex = kScanFinished;
      break;
    }
    ++scan.profileIndex;
  }
  return candidates;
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
  return hits / (counted + kDenominatorGuard);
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
    candidates = ScanProfiles(silenceEvents, secondCount, profiles.size(), settings, scan);
  }
  const std::optional<std::size_t> chosen = ChooseCandidate(candidates);

  results.programme.clear();
  results.commercial.clear();
  results.chosenProfile = -1;
  if (chosen) {
    Candidate& best = candidates[*chosen];
    results.programme = std::move(best.programme);
    results.commercial = std::move(best.commercial);
    results.chosenProfile = static_cast<std::int32_t>(std::trunc(best.profile));
  }
}

}  // namespace tessaly::mode11
