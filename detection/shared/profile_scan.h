// SPDX-License-Identifier: MIT
// The profile scan both finish passes run: the profiles are tried from the
// scan's current index on, every profile whose events give two or more
// boundaries yields one candidate, until a stop rule holds or the profiles
// run out; then one candidate is chosen. What differs per mode comes in as
// rules: how one profile is tried, when the scan stops early, and which
// candidate is chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "detection/shared/analysis_results.h"
#include "detection/shared/candidate.h"
#include "detection/shared/scan_state.h"
#include "records/result_record.h"
#include "records/silence_event.h"

namespace tessaly::detection {

// Where a scan that met its stop rule leaves the profile index: past every
// profile table, so a later pass before the next Reset tries nothing more.
inline constexpr std::int32_t kScanEnded = 20;

// What trying one profile gave: its lists, the score of its segments and the
// rhythm ratio of its boundaries.
struct ProfileTrial {
  ResultList programme;
  ResultList commercial;
  double segmentScore = 0.0;
  double rhythmRatio = 0.0;
};

// "No candidate" is an empty optional throughout.
using CandidateChoice = std::function<std::optional<std::size_t>(const std::vector<Candidate>&)>;

struct ProfileScanRules {
  // Tries the profile at `profileIndex`; nothing when its events give fewer
  // than two boundaries. May update the scan's mode-specific state.
  std::function<std::optional<ProfileTrial>(std::int32_t profileIndex, ScanState& scan)> tryProfile;
  // Whether the scan stops after a candidate of `profileIndex` although
  // profiles remain and too few candidates scored positive; null for never.
  std::function<bool(std::int32_t profileIndex)> stopsAfter;
  // A candidate whose segment score is below this raises the scan's
  // candidate limit by one, so it does not count toward the stop.
  std::optional<double> weakScore;
  // Candidate total: segment score times this, plus the rhythm ratio.
  std::int32_t scoreWeight = 9;
};

// Runs the scan over `profileCount` profiles and returns its candidates in
// the order they were found.
std::vector<Candidate> ScanProfiles(std::size_t profileCount, const ProfileScanRules& rules,
                                    ScanState& scan);

// Replaces both result lists and the chosen profile with the candidate
// `choose` picks (empty lists and -1 when it picks none).
void TakeChosenCandidate(std::vector<Candidate> candidates, const CandidateChoice& choose,
                         AnalysisResults& results);

// The times of the events raised for the profile at `profileIndex`, in the
// order they were raised: what a mode turns into that profile's boundaries.
std::vector<double> EventTimesOf(const std::vector<SilenceEvent>& events,
                                 std::int32_t profileIndex);

// hits / counted, with a tiny guard so that no counted gap gives 0.
double GuardedRatio(double hits, double counted);

}  // namespace tessaly::detection
