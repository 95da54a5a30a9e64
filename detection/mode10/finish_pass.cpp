#include "detection/mode10/finish_pass.h"

#include <cmath>
#include <cstddef>

#include "detection/mode10/boundary_extraction.h"
#include "detection/mode10/candidate_scoring.h"
#include "detection/mode10/segment_classification.h"
#include "records/channel_state.h"

namespace tessaly::mode10 {
namespace {

// Runs of channel state must be longer than this to count.
constexpr std::int64_t kShortestRun = 10;
constexpr double kOtherShareForCues = 0.25;
constexpr std::int64_t kStereoSecondsForCues = 50;
// Boundary gaps the rhythm ratio looks at: more than 1 s, at most 62 s.
constexpr double kShortestRhythmGap = 1.0;
constexpr double kLongestRhythmGap = 62.0;
constexpr std::int64_t kRhythmPeriod = 15;
// Profiles this lenient (ceiling times ten) reach the loudness of the whole
// recording; the scan stops there.
constexpr double kCeilingReach = 10.0;
// Where a scan that stopped leaves its profile index.
constexpr std::int32_t kScanStopped = 20;

std::vector<double> EventTimesOf(const std::vector<SilenceEvent>& events, std::int32_t profileId) {
  std::vector<double> times;
  for (const SilenceEvent& event : events) {
    if (event.profileId == profileId) times.push_back(event.timeSeconds);
  }
  return times;
}

bool ProfilesRemain(const ScanState& scan, const std::vector<ProfileEntry>& profiles) {
  return static_cast<std::uint32_t>(scan.profileIndex) < profiles.size();
}

// Advances the scan to the next profile whose events give two or more
// boundaries; false when the profiles run out first.
bool FindNextProfile(const std::vector<SilenceEvent>& events,
                     const std::vector<ProfileEntry>& profiles, const BoundaryInputs& inputs,
                     ScanState& scan, std::vector<double>& boundaries,
                     std::vector<double>& rhythmBoundaries) {
  while (ProfilesRemain(scan, profiles)) {
    boundaries =
        ExtractBoundaries(EventTimesOf(events, scan.profileIndex), inputs, rhythmBoundaries);
    if (boundaries.size() >= 2) return true;
    ++scan.profileIndex;
    rhythmBoundaries.clear();
  }
  return false;
}

}  // namespace

void SmoothChannelStates(std::vector<std::int32_t>& s, std::int32_t span) {
  const std::size_t n = s.size();
  if (!(n > static_cast<std::uint32_t>(span))) return;
  for (std::size_t i = 0; i + 2 < n; ++i) {
    if (s[i] != s[i + 1] && s[i + 1] != s[i + 2]) s[i + 1] = s[i];
  }
  if (span <= 1) return;
  const auto w = static_cast<std::size_t>(span);
  for (std::size_t i = 0; i < n - w; ++i) {
    if (s[i] == s[i + w]) {
      for (std::size_t k = i + 1; k < i + w; ++k) s[k] = s[i];
    }
  }
}

ChannelRuns FindChannelRuns(const std::vector<std::int32_t>& s) {
  ChannelRuns runs;
  std::int32_t previous = kUndecided;
  bool open = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == previous) continue;
    if (open) {
      const auto length = static_cast<std::int64_t>(i - start);
      if (length > kShortestRun) {
        runs.segments.push_back({static_cast<double>(start), static_cast<double>(i),
                                 static_cast<double>(length), previous, 1});
        (previous == kStereo ? runs.stereoSeconds : runs.otherSeconds) += length;
      }
    }
    open = true;
    start = i;
    previous = s[i];
  }
  return runs;
}

bool ChannelCuesApply(const ChannelRuns& runs, std::int64_t secondCount) {
  return static_cast<double>(runs.otherSeconds) >
             kOtherShareForCues * static_cast<double>(secondCount) &&
         runs.stereoSeconds > kStereoSecondsForCues;
}

double RhythmRatio(const std::vector<double>& list) {
  if (list.size() < 2) return 0.0;
  double counted = 0.0;
  double hits = 0.0;
  for (std::size_t i = 1; i < list.size(); ++i) {
    const double gap = list[i] - list[i - 1];
    if (!(gap > kShortestRhythmGap && gap <= kLongestRhythmGap)) continue;
    counted += 1.0;
    const auto phase = static_cast<std::int64_t>(std::trunc(gap)) % kRhythmPeriod;
    if (phase == 0 || phase == 1 || phase == kRhythmPeriod - 1) hits += 1.0;
  }
  return hits / (counted + 1e-8);
}

std::int64_t ChooseCandidate(const std::vector<Candidate>& candidates) {
  std::int64_t chosen = -1;
  double best = 0.0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].totalScore > best) {
      best = candidates[i].totalScore;
      chosen = static_cast<std::int64_t>(i);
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

  std::vector<Candidate> candidates;
  std::vector<double> boundaries;
  std::vector<double> rhythmBoundaries;
  ResultList& programme = results.programme;
  ResultList& commercial = results.commercial;
  while (true) {
    const BoundaryInputs boundaryInputs{runs.segments, scan.useChannelCues, settings.variantFlag,
                                        secondCount};
    if (!FindNextProfile(silenceEvents, profiles, boundaryInputs, scan, boundaries,
                         rhythmBoundaries)) {
      break;
    }
    const double rhythm = RhythmRatio(rhythmBoundaries);
    ClassifySegments(
        boundaries,
        {secondCount, channelStates, runs.segments, scan.useChannelCues, settings.variantFlag},
        programme, commercial);
    const double score = ScoreCandidate(programme, commercial, scan.useChannelCues, secondCount);
    if (score > 0.0) ++scan.positiveScoreCount;
    // The rhythm alone never makes a total.
    const double total = score != 0.0 ? score * settings.scoreWeight + rhythm : 0.0;
    candidates.push_back(
        {programme, commercial, total, static_cast<double>(scan.profileIndex), rhythm});

    if (!ProfilesRemain(scan, profiles) || scan.positiveScoreCount >= scan.candidateLimit ||
        profiles[static_cast<std::size_t>(scan.profileIndex)].levelCeiling * kCeilingReach >=
            peakBlockLevel) {
      scan.profileIndex = kScanStopped;
      break;
    }
    ++scan.profileIndex;
  }

  const std::int64_t chosen = ChooseCandidate(candidates);
  results.programme.clear();
  results.commercial.clear();
  results.chosenProfile = -1;
  if (chosen >= 0) {
    const Candidate& best = candidates[static_cast<std::size_t>(chosen)];
    results.programme = best.programme;
    results.commercial = best.commercial;
    results.chosenProfile = static_cast<std::int32_t>(std::trunc(best.profile));
  }
}

}  // namespace tessaly::mode10
