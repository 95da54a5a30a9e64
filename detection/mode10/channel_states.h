// SPDX-License-Identifier: MIT
// Mode 10: the per-second channel states as the finish pass reads them,
// smoothed and cut into runs.
#pragma once

#include <cstdint>
#include <vector>

#include "records/result_record.h"

namespace tessaly::mode10 {

// Appended to the channel states before their runs are read.
inline constexpr std::int32_t kChannelStateEndMarker = 8;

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

}  // namespace tessaly::mode10
