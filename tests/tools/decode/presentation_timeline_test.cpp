// SPDX-License-Identifier: MIT
// The map from the filter's samples to the file's presentation times, fed
// frame stamps as a decoder delivers them, and the fill that goes into holes.
#include "tools/decode/presentation_timeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/decode/hole_fill.h"

namespace tessaly::cut {
namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::int64_t kFrame = 1152;  // an MP2 frame
constexpr double kFrameSeconds = static_cast<double>(kFrame) / kRate;

// Stamps `count` frames in a row from `clock` on, the way the decoder does:
// each position counts the samples delivered so far, fills included.
void StampRun(PresentationTimeline& timeline, std::int64_t& position, double clock, int count,
              std::vector<std::int64_t>* fills = nullptr) {
  for (int i = 0; i < count; ++i) {
    const std::int64_t fill = timeline.Add({position, clock + i * kFrameSeconds, kFrame});
    if (fills != nullptr) fills->push_back(fill);
    position += fill + kFrame;
  }
}

TEST(PresentationTimelineTest, WithoutTimestampsSampleZeroIsTimeZero) {
  PresentationTimeline timeline(kRate);
  timeline.Add({0, 1234.5, kFrame});  // ignored: no timestamps to follow
  EXPECT_FALSE(timeline.FromTimestamps());
  EXPECT_EQ(timeline.FromFilterSeconds(190.3, 0.0), 190.3);
  EXPECT_EQ(timeline.FromFilterSeconds(190.3, -2.0), 190.3);
  EXPECT_DOUBLE_EQ(timeline.SecondsAt(48000.0), 1.0);
}

struct RunCase {
  std::string name;
  double secondRunClock;  // where the second run of frames starts on the stream's clock
  double expectedTime;    // where its first sample lies on the presentation timeline
  std::size_t holes;
  int jumps;
};

// Two runs of 100 frames: the first starts 5 s after the container, the
// second follows it as the case says.
class TimelineRunTest : public testing::TestWithParam<RunCase> {};

TEST_P(TimelineRunTest, SecondRunLandsWhereTheClockSays) {
  const RunCase& c = GetParam();
  const double origin = 1000.0;
  PresentationTimeline timeline(kRate, origin);
  std::int64_t position = 0;
  StampRun(timeline, position, origin + 5.0, 100);
  const std::int64_t secondStart = position;
  std::vector<std::int64_t> fills;
  StampRun(timeline, position, c.secondRunClock, 100, &fills);
  const std::int64_t filled = fills.front();
  EXPECT_NEAR(timeline.SecondsAt(static_cast<double>(secondStart + filled)), c.expectedTime,
              0.5 / kRate);
  EXPECT_EQ(timeline.Holes().size(), c.holes);
  EXPECT_EQ(timeline.Jumps(), c.jumps);
  // Times never run back, whatever the clock did.
  double previous = -1.0;
  for (std::int64_t p = 0; p < position; p += kFrame / 2) {
    const double t = timeline.SecondsAt(static_cast<double>(p));
    EXPECT_GT(t, previous) << p;
    previous = t;
  }
  EXPECT_NEAR(timeline.SecondsAt(0.0), 5.0, 1e-9);
}

constexpr double kRunEnd = 1000.0 + 5.0 + 100 * kFrameSeconds;

INSTANTIATE_TEST_SUITE_P(
    Clocks, TimelineRunTest,
    testing::Values(
        // Continuous, and a few ticks of container rounding either way.
        RunCase{"Continuous", kRunEnd, 5.0 + 100 * kFrameSeconds, 0, 0},
        RunCase{"RoundedLate", kRunEnd + 0.0003, 5.0 + 100 * kFrameSeconds, 0, 0},
        RunCase{"RoundedEarly", kRunEnd - 0.0003, 5.0 + 100 * kFrameSeconds, 0, 0},
        // Packets lost: the hole keeps its place, later audio its time.
        RunCase{"LostFrames", kRunEnd + 3 * kFrameSeconds, 5.0 + 103 * kFrameSeconds, 1, 0},
        RunCase{"ReceptionDropOut", kRunEnd + 12.5, 5.0 + 100 * kFrameSeconds + 12.5, 1, 0},
        // The clock leaps or runs back: the timeline goes on.
        RunCase{"DiscontinuityAhead", kRunEnd + 3600.0, 5.0 + 100 * kFrameSeconds, 0, 1},
        RunCase{"DiscontinuityBack", 10.0, 5.0 + 100 * kFrameSeconds, 0, 1},
        // A 33-bit wrap at 90 kHz that reached us unwrapped.
        RunCase{"Wrap", kRunEnd - 8589934592.0 / 90000.0, 5.0 + 100 * kFrameSeconds, 0, 1}),
    [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

TEST(PresentationTimelineTest, FilterTimesAreMappedWithTheStartOffsetKept) {
  PresentationTimeline timeline(kRate, 100.0);
  std::int64_t position = 0;
  StampRun(timeline, position, 102.0, 10);
  // Filter time 0.1 s with an offset of 60 s is sample 4800.
  EXPECT_NEAR(timeline.FromFilterSeconds(60.1, 60.0), 60.0 + 2.0 + 0.1, 1e-9);
}

TEST(PresentationTimelineTest, StampsOfADecodeStartedAgainAreIgnored) {
  PresentationTimeline timeline(kRate, 0.0);
  std::int64_t position = 0;
  StampRun(timeline, position, 0.0, 10);
  // A sequential decode taking over repeats frames already covered.
  EXPECT_EQ(timeline.Add({0, 0.0, kFrame}), 0);
  EXPECT_EQ(timeline.Add({5 * kFrame, 99.0, kFrame}), 0);
  EXPECT_TRUE(timeline.Holes().empty());
  EXPECT_EQ(timeline.Jumps(), 0);
}

TEST(HoleFillTest, FillRepeatsTheAudioBeforeTheHoleForItsLength) {
  HoleFill fill;
  std::vector<std::int16_t> before(2 * 3000);
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::int16_t>(i % 977);
  fill.Remember(before);
  fill.Schedule(3000, 2500);
  EXPECT_FALSE(fill.Due(2999));
  EXPECT_EQ(fill.FramesBeforeNext(2999), 1);
  ASSERT_TRUE(fill.Due(3000));
  std::vector<std::int16_t> out(2 * 4000, -1);
  std::size_t emitted = 0;
  while (fill.Due(3000)) {
    emitted += fill.Emit(std::span(out).subspan(2 * emitted, 2 * 700));
  }
  EXPECT_EQ(emitted, 2500u);
  EXPECT_EQ(fill.Scheduled(), 2500);
  // The last kRepeatedFrames frames before the hole, over and over: the
  // level of the surroundings, never digital silence.
  const std::size_t loop = 2 * HoleFill::kRepeatedFrames;
  for (std::size_t i = 0; i < 2 * emitted; ++i) {
    ASSERT_EQ(out[i], before[before.size() - loop + i % loop]) << i;
  }
  EXPECT_EQ(out[2 * emitted], -1);
}

}  // namespace
}  // namespace tessaly::cut
