// SPDX-License-Identifier: MIT
#include "detection/mode10/finish_pass.h"

#include <cmath>

#include "detection/mode10/boundary_extraction.h"
#include "detection/mode10/candidate_scoring.h"
#include "detection/mode10/channel_states.h"
#include "detection/mode10/segment_classification.h"
#include "detection/shared/profile_scan.h"

namespace tessaly::mode10 {
namespace {

// Boundary gaps the rhythm ratio looks at: more than 1 s, at most 62 s.
constexpr double kShortestRhythmGap = 1.0;
constexpr double kLongestRhythmGap = 62.0;
constexpr std::int64_t kRhythmPeriod = 15;
// Profiles this lenient (ceiling times ten) reach the loudness of the whole
// recording; the scan stops there.
constexpr double kCeilingReach = 10.0;

// What a profile of mode 10 is tried on: the events, and the smoothed
// channel states with their runs.
struct TrialInputs {
  const std::vector<SilenceEvent>& events;
  const std::vector<std::int32_t>& channelStates;
  const ChannelRuns& runs;
  std::int64_t secondCount = 0;
  bool rhythmRules = false;
};

std::optional<detection::ProfileTrial> TryProfile(const TrialInputs& inputs,
                                                  std::int32_t profileIndex,
                                                  const ScanState& scan) {
  std::vector<double> rhythmBoundaries;
  const std::vector<double> boundaries = ExtractBoundaries(
      detection::EventTimesOf(inputs.events, profileIndex),
      {inputs.runs.segments, scan.useChannelCues, inputs.rhythmRules, inputs.secondCount},
      rhythmBoundaries);
  if (boundaries.size() < 2) return std::nullopt;
  detection::ProfileTrial trial;
  trial.rhythmRatio = RhythmRatio(rhythmBoundaries);
  ClassifySegments(boundaries,
                   {inputs.secondCount, inputs.channelStates, inputs.runs.segments,
                    scan.useChannelCues, inputs.rhythmRules},
                   trial.programme, trial.commercial);
  trial.segmentScore =
      ScoreCandidate(trial.programme, trial.commercial, scan.useChannelCues, inputs.secondCount);
  return trial;
}

}  // namespace

double RhythmRatio(const std::vector<double>& boundaries) {
  if (boundaries.size() < 2) return 0.0;
  double counted = 0.0;
  double hits = 0.0;
  for (std::size_t i = 1; i < boundaries.size(); ++i) {
    const double gap = boundaries[i] - boundaries[i - 1];
    if (!(gap > kShortestRhythmGap && gap <= kLongestRhythmGap)) continue;
    counted += 1.0;
    const auto phase = static_cast<std::int64_t>(std::trunc(gap)) % kRhythmPeriod;
    if (phase == 0 || phase == 1 || phase == kRhythmPeriod - 1) hits += 1.0;
  }
  return detection::GuardedRatio(hits, counted);
}

std::optional<std::size_t> ChooseCandidate(const std::vector<Candidate>& candidates) {
  std::optional<std::size_t> chosen;
  double best = 0.0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].totalScore > best) {
      best = candidates[i].totalScore;
      chosen = i;
    }
  }
  return chosen;
}

void RunFinishPass(std::vector<std::int32_t>& channelStates, std::int64_t secondCount,
                   const std::vector<SilenceEvent>& silenceEvents, double peakBlockLevel,
                   const std::vector<ProfileEntry>& profiles, const FinishSettings& settings,
                   ScanState& scan, AnalysisResults& results) {
  SmoothChannelStates(channelStates, settings.stateSmoothingSpan);
  channelStates.push_back(kChannelStateEndMarker);
  const ChannelRuns runs = FindChannelRuns(channelStates);
  if (ChannelCuesApply(runs, secondCount)) scan.useChannelCues = true;

  const TrialInputs inputs{silenceEvents, channelStates, runs, secondCount, settings.rhythmRules};
  detection::ProfileScanRules rules;
  rules.tryProfile = [&inputs](std::int32_t profileIndex, ScanState& state) {
    return TryProfile(inputs, profileIndex, state);
  };
  rules.stopsAfter = [&](std::int32_t profileIndex) {
    return profiles[static_cast<std::size_t>(profileIndex)].levelCeiling * kCeilingReach >=
           peakBlockLevel;
  };
  rules.scoreWeight = settings.scoreWeight;
  detection::TakeChosenCandidate(detection::ScanProfiles(profiles.size(), rules, scan),
                                 ChooseCandidate, results);
}

}  // namespace tessaly::mode10
