// SPDX-License-Identifier: MIT
#include "detection/mode10/channel_states.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/channel_state.h"

namespace tessaly::mode10 {
namespace {

using States = std::vector<std::int32_t>;

TEST(SmoothChannelStatesTest, RemovesSpikesAndClosesShortGaps) {
  struct Case {
    const char* what;
    States states;
    std::int32_t span;
    States expected;
  };
  const Case cases[] = {
      {"no longer than the span: untouched", {1, 0, 1, 2, 1}, 5, {1, 0, 1, 2, 1}},
      {"a one-second spike goes", {1, 1, 0, 1, 1, 1}, 5, {1, 1, 1, 1, 1, 1}},
      {"a changed value is seen by the next step", {0, 1, 2, 1, 1, 1}, 5, {0, 0, 0, 1, 1, 1}},
      {"a gap of span - 1 seconds closes", {1, 1, 0, 0, 0, 0, 1, 1}, 5, {1, 1, 1, 1, 1, 1, 1, 1}},
      {"a gap of span seconds stays", {1, 0, 0, 0, 0, 0, 1, 1, 1}, 5, {1, 0, 0, 0, 0, 0, 1, 1, 1}},
      {"span 1 only removes spikes", {2, 0, 1, 1}, 1, {2, 2, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    States states = c.states;
    SmoothChannelStates(states, c.span);
    EXPECT_EQ(states, c.expected);
  }
}

TEST(FindChannelRunsTest, RunsLongerThanTenSecondsBecomeSegments) {
  States states;
  const auto append = [&](std::int32_t state, int seconds) {
    states.insert(states.end(), seconds, state);
  };
  append(kUndecided, 5);
  append(kStereo, 20);
  append(kMono, 11);
  append(kUncorrelated, 10);  // exactly 10 s: neither a segment nor counted
  append(kStereo, 3);
  states.push_back(kChannelStateEndMarker);

  const ChannelRuns runs = FindChannelRuns(states);
  EXPECT_EQ(runs.segments, (ResultList{{5, 25, 20, kStereo, 1}, {25, 36, 11, kMono, 1}}));
  EXPECT_EQ(runs.stereoSeconds, 20);
  EXPECT_EQ(runs.otherSeconds, 11);
}

TEST(ChannelCuesApplyTest, NeedsEnoughStereoAndNonStereoTime) {
  struct Case {
    std::int64_t stereo;
    std::int64_t other;
    std::int64_t secondCount;
    bool expected;
  };
  const Case cases[] = {
      {51, 251, 1000, true},
      {50, 900, 1000, false},
      {51, 250, 1000, false},
      {900, 0, 900, false},
  };
  for (const auto& c : cases) {
    ChannelRuns runs;
    runs.stereoSeconds = c.stereo;
    runs.otherSeconds = c.other;
    EXPECT_EQ(ChannelCuesApply(runs, c.secondCount), c.expected)
        << c.stereo << " stereo, " << c.other << " other of " << c.secondCount;
  }
}

}  // namespace
}  // namespace tessaly::mode10
