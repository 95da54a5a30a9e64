// SPDX-License-Identifier: MIT
#include "detection/mode10/channel_states.h"

#include <cstddef>

#include "records/channel_state.h"

namespace tessaly::mode10 {
namespace {

// Runs of channel state must be longer than this to count.
constexpr std::int64_t kShortestRun = 10;
constexpr double kOtherShareForCues = 0.25;
constexpr std::int64_t kStereoSecondsForCues = 50;

}  // namespace

void SmoothChannelStates(std::vector<std::int32_t>& states, std::int32_t span) {
  const std::size_t n = states.size();
  if (!(n > static_cast<std::uint32_t>(span))) return;
  for (std::size_t i = 0; i + 2 < n; ++i) {
    if (states[i] != states[i + 1] && states[i + 1] != states[i + 2]) states[i + 1] = states[i];
  }
  if (span <= 1) return;
  const auto width = static_cast<std::size_t>(span);
  for (std::size_t i = 0; i < n - width; ++i) {
    if (states[i] == states[i + width]) {
      for (std::size_t k = i + 1; k < i + width; ++k) states[k] = states[i];
    }
  }
}

ChannelRuns FindChannelRuns(const std::vector<std::int32_t>& states) {
  ChannelRuns runs;
  std::int32_t previous = kUndecided;
  bool open = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i] == previous) continue;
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
    previous = states[i];
  }
  return runs;
}

bool ChannelCuesApply(const ChannelRuns& runs, std::int64_t secondCount) {
  return static_cast<double>(runs.otherSeconds) >
             kOtherShareForCues * static_cast<double>(secondCount) &&
         runs.stereoSeconds > kStereoSecondsForCues;
}

}  // namespace tessaly::mode10
