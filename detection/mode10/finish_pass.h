// The mode-10 finish pass: from silence events and channel states to the
// programme and commercial lists.
#pragma once

#include <cstdint>
#include <vector>

#include "detection/shared/analysis_results.h"
#include "detection/shared/candidate.h"
#include "detection/shared/scan_state.h"
#include "records/profile_entry.h"
#include "records/result_record.h"
#include "records/silence_event.h"

namespace tessaly::mode10 {

struct FinishSettings {
  std::int32_t stateSmoothingSpan = 7;
  std::int32_t scoreWeight = 9;
  bool variantFlag = false;
};

// Smooths `channelStates` in place and appends the end marker 8 to it.
// Replaces both result lists and the chosen profile; the result time
// adjustment is left to the caller.
// The pieces of the pass, callable on their own.

// Removes one-second spikes and closes gaps of up to span - 1 seconds between
// equal states, in place; lists of at most `span` entries stay as they are.
void SmoothChannelStates(std::vector<std::int32_t>& states, std::int32_t span);

// Runs of equal channel state longer than 10 seconds, with the seconds of
// those runs that were Stereo and that were not.
struct ChannelRuns {
  ResultList segments;
  std::int64_t stereoSeconds = 0;
  std::int64_t otherSeconds = 0;
};

// Walks `states`, which ends with the end marker; a leading Undecided run
// never forms a segment, nor does the marker's own run.
ChannelRuns FindChannelRuns(const std::vector<std::int32_t>& states);

// Whether the recording has enough non-stereo time (over a quarter) and
// enough stereo time (over 50 s) for the channel state to mark breaks.
bool ChannelCuesApply(const ChannelRuns& runs, std::int64_t secondCount);

// Share of the gaps of an ascending boundary list (gaps of more than 1 s and
// at most 62 s) that fit the 15-second rhythm of spots.
double RhythmRatio(const std::vector<double>& boundaries);

// Index of the candidate with the highest positive total (the earliest of
// equal ones), or -1 when no total is positive.
std::int64_t ChooseCandidate(const std::vector<Candidate>& candidates);

inline constexpr std::int32_t kChannelStateEndMarker = 8;

void RunFinishPass(std::vector<std::int32_t>& channelStates, std::int64_t secondCount,
                   const std::vector<SilenceEvent>& silenceEvents, double peakBlockLevel,
                   const std::vector<ProfileEntry>& profiles, const FinishSettings& settings,
                   ScanState& scan, AnalysisResults& results);

}  // namespace tessaly::mode10
