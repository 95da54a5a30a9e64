// SPDX-License-Identifier: MIT
#include "detection/shared/profile_scan.h"

#include <utility>

namespace tessaly::detection {
namespace {

constexpr double kDenominatorGuard = 1e-8;

bool ProfilesRemain(const ScanState& scan, std::size_t profileCount) {
  // The cast turns a negative index into a huge one, so it ends the scan instead of reaching
  // tryProfile.
  return static_cast<std::uint32_t>(scan.profileIndex) < profileCount;
}

// Advances the scan to the next profile that yields a trial; nothing when
// the profiles run out first.
std::optional<ProfileTrial> NextTrial(std::size_t profileCount, const ProfileScanRules& rules,
                                      ScanState& scan) {
  // On success the index still points at the profile that gave the trial. ScanProfiles stores it
  // with the candidate and must advance it itself, or the same profile would be tried again.
  while (ProfilesRemain(scan, profileCount)) {
    if (std::optional<ProfileTrial> trial = rules.tryProfile(scan.profileIndex, scan)) {
      return trial;
    }
    ++scan.profileIndex;
  }
  return std::nullopt;
}

bool StopsAfter(const ProfileTrial& trial, std::size_t profileCount, const ProfileScanRules& rules,
                ScanState& scan) {
  // With a limit of 3 and a weak score of 0.1, scores 0.05, 0.2, 0.2 and 0.3 stop the scan after
  // the fourth: the first raises both the count and the limit, to 1 and 4.
  if (rules.weakScore && trial.segmentScore < *rules.weakScore) ++scan.candidateLimit;
  return !ProfilesRemain(scan, profileCount) || scan.positiveScoreCount >= scan.candidateLimit ||
         (rules.stopsAfter && rules.stopsAfter(scan.profileIndex));
}

}  // namespace

std::vector<Candidate> ScanProfiles(std::size_t profileCount, const ProfileScanRules& rules,
                                    ScanState& scan) {
  std::vector<Candidate> candidates;
  while (std::optional<ProfileTrial> trial = NextTrial(profileCount, rules, scan)) {
    // The count must be raised before StopsAfter compares it with the limit. Both live in the scan
    // state and carry over into a later call unless they are reset.
    if (trial->segmentScore > 0.0) ++scan.positiveScoreCount;
    // The rhythm alone never makes a total.
    const double total = trial->segmentScore != 0.0
                             ? trial->segmentScore * rules.scoreWeight + trial->rhythmRatio
                             : 0.0;
    const bool stops = StopsAfter(*trial, profileCount, rules, scan);
    candidates.push_back({std::move(trial->programme), std::move(trial->commercial), total,
                          scan.profileIndex, trial->rhythmRatio});
    if (stops) {
      scan.profileIndex = kScanEnded;
      break;
    }
    ++scan.profileIndex;
  }
  return candidates;
}

void TakeChosenCandidate(std::vector<Candidate> candidates, const CandidateChoice& choose,
                         AnalysisResults& results) {
  // The choice is made while the candidates are still whole, because the winner's lists are moved
  // out below. The returned index must lie within the vector.
  const std::optional<std::size_t> chosen = choose(candidates);
  results.programme.clear();
  results.commercial.clear();
  results.chosenProfile = -1;
  if (chosen) {
    Candidate& best = candidates[*chosen];
    results.programme = std::move(best.programme);
    results.commercial = std::move(best.commercial);
    results.chosenProfile = best.profileIndex;
  }
}

std::vector<double> EventTimesOf(const std::vector<SilenceEvent>& events,
                                 std::int32_t profileIndex) {
  std::vector<double> times;
  for (const SilenceEvent& event : events) {
    // The id is compared with the profile's position in the table. Times keep the order of the
    // events, so ascending events give the ascending list ExtractBoundaries expects.
    if (event.profileId == profileIndex) times.push_back(event.timeSeconds);
  }
  return times;
}

double GuardedRatio(double hits, double counted) {
  // Three hits in four give a hair under 0.75, and 0 of 0 gives 0 instead of an undefined value.
  return hits / (counted + kDenominatorGuard);
}

}  // namespace tessaly::detection
