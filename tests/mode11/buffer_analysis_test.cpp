// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "analysis/analysis_window.h"
#include "analysis/mode11_buffer_analysis.h"

namespace tessaly {
namespace {

constexpr std::int32_t kFrameLength = 480;
constexpr double kSecondsPerFrame = 0.02;

using Frame = std::vector<std::int16_t>;

Frame ConstantFrame(std::int16_t value) {
  return Frame(kFrameLength, value);
}

// A frame of zeros with a few samples set.
Frame SparseFrame(const std::vector<std::pair<std::int32_t, std::int16_t>>& samples) {
  Frame frame(kFrameLength, 0);
  for (const auto& [index, value] : samples) frame[static_cast<std::size_t>(index)] = value;
  return frame;
}

// The weighted magnitudes of a frame whose mean has already been removed,
// written out term by term: fixed-point window, then summed in order.
double WeightedSum(const Frame& centred, const AnalysisWindow& window) {
  double sum = 0.0;
  for (std::int32_t i = 0; i < kFrameLength; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const std::int32_t windowed = (std::int32_t{centred[k]} * window.Fixed()[k]) >> 10;
    sum += std::abs(windowed) * window.Weights()[k];
  }
  return sum;
}

double LevelOfCentred(const Frame& centred, const AnalysisWindow& window) {
  return WeightedSum(centred, window) / kFrameLength;
}

// The same for a frame as it arrives: its mean (truncated toward zero) is
// removed in 16-bit arithmetic first.
Frame Centred(const Frame& frame) {
  std::int32_t sum = 0;
  for (const std::int16_t x : frame) sum += x;
  const std::int32_t mean = sum / kFrameLength;
  Frame centred;
  for (const std::int16_t x : frame) centred.push_back(static_cast<std::int16_t>(x - mean));
  return centred;
}

class Mode11FrameTest : public ::testing::Test {
 protected:
  Mode11FrameTest() { window_.Build(kFrameLength); }

  std::vector<SilenceEvent> Analyze(const Frame& left, const Frame& right,
                                    const std::vector<ProfileEntry>& profiles) {
    std::vector<SilenceEvent> events;
    analysis_.AnalyzeFrame(left.data(), right.data(), window_, kSecondsPerFrame, profiles, events);
    return events;
  }

  // True when a frame with `left` in both channels is quieter than `ceiling`.
  bool Fires(const Frame& left, double ceiling) {
    return !Analyze(left, left, {{3, 0.8, 1.0, ceiling}}).empty();
  }

  AnalysisWindow window_;
  Mode11BufferAnalysis analysis_;
};

TEST_F(Mode11FrameTest, ConstantFramesHaveNoLevelWhateverTheOffset) {
  for (const std::int16_t value : {std::int16_t{0}, std::int16_t{1000}, std::int16_t{-1},
                                   std::int16_t{32767}, std::int16_t{-32768}}) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(Fires(ConstantFrame(value), std::numeric_limits<double>::denorm_min()));
  }
}

TEST_F(Mode11FrameTest, CeilingsAtOrBelowTheLevelNeverFire) {
  const double inf = std::numeric_limits<double>::infinity();
  const Frame silent = ConstantFrame(-200);
  const Frame tick = SparseFrame({{240, 1000}, {241, -1000}});
  const double tickLevel = LevelOfCentred(tick, window_);
  ASSERT_GT(tickLevel, 0.0);
  struct Case {
    std::string name;
    const Frame& frame;
    double ceiling;
    bool fires;
  };
  const std::vector<Case> cases = {
      {"zero ceiling, zero level", silent, 0.0, false},
      {"negative ceiling", silent, -1.0, false},
      {"ceiling equal to the level", tick, tickLevel, false},
      {"ceiling just above the level", tick, std::nextafter(tickLevel, inf), true},
      {"ceiling just below the level", tick, std::nextafter(tickLevel, -inf), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Fires(c.frame, c.ceiling), c.fires);
  }
}

TEST_F(Mode11FrameTest, MeanTruncatesTowardZeroAndSubtractionWraps) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string name;
    Frame frame;
    Frame centred;  // the frame after its mean is removed
  };
  // Sum -479: the mean is 0, not -1, so the frame is unchanged.
  Frame wrapped(kFrameLength, 1);
  wrapped[0] = -32768;  // 32767 - (-1) wraps
  wrapped[1] = -32767;
  wrapped[2] = -599;
  const std::vector<Case> cases = {
      {"sum -479 over 480 has mean 0", SparseFrame({{100, -479}}), SparseFrame({{100, -479}})},
      {"sum -601 has mean -1 and 32767 wraps", SparseFrame({{0, 32767}, {1, -32768}, {2, -600}}),
       wrapped},
      {"sum 959 has mean 1", SparseFrame({{7, 959}}),
       [] {
         Frame f(kFrameLength, -1);
         f[7] = 958;
         return f;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double level = LevelOfCentred(c.centred, window_);
    EXPECT_FALSE(Fires(c.frame, level));
    EXPECT_TRUE(Fires(c.frame, std::nextafter(level, inf)));
  }
}

TEST_F(Mode11FrameTest, LevelIsTheRunningSumDividedByN) {
  const double inf = std::numeric_limits<double>::infinity();
  std::uint32_t seed = 12345;
  bool divisionMatters = false;
  for (int k = 0; k < 20; ++k) {
    Frame frame(kFrameLength);
    for (std::int16_t& x : frame) {
      seed = seed * 1664525U + 1013904223U;
      x = static_cast<std::int16_t>(static_cast<std::int32_t>(seed >> 20) - 2048 + 300);
    }
    SCOPED_TRACE(k);
    const double sum = WeightedSum(Centred(frame), window_);
    const double level = sum / kFrameLength;
    divisionMatters = divisionMatters || sum * (1.0 / kFrameLength) != level;
    EXPECT_FALSE(Fires(frame, level));
    EXPECT_TRUE(Fires(frame, std::nextafter(level, inf)));
  }
  // At least one of the frames tells a division from a multiplication by 1/N.
  EXPECT_TRUE(divisionMatters);
}

TEST_F(Mode11FrameTest, BothChannelsMustBeQuiet) {
  const Frame quiet = ConstantFrame(5);
  const Frame loud = SparseFrame({{240, 20000}, {300, -20000}});
  const std::vector<ProfileEntry> profiles = {{0, 0.8, 1.0, 1.0}};
  EXPECT_TRUE(Analyze(quiet, loud, profiles).empty());
  EXPECT_TRUE(Analyze(loud, quiet, profiles).empty());
  EXPECT_EQ(Analyze(quiet, quiet, profiles).size(), 1U);
}

TEST_F(Mode11FrameTest, EventsFollowTheTableAndAreStampedWithTheFrameEnd) {
  const Frame quiet = ConstantFrame(0);
  const Frame loud = SparseFrame({{240, 20000}});
  // Ids need not match positions; duplicates give duplicate events.
  const std::vector<ProfileEntry> profiles = {
      {4, 0.8, 7.0, 5.0}, {0, 0.8, 1.0, 1.0}, {4, 0.8, 7.0, 5.0}, {9, 0.8, 1.0, 0.0}};
  std::vector<SilenceEvent> events;
  for (int frame = 0; frame < 50; ++frame) {
    const Frame& left = frame == 1 ? loud : quiet;
    analysis_.AnalyzeFrame(left.data(), quiet.data(), window_, kSecondsPerFrame, profiles, events);
  }
  EXPECT_EQ(analysis_.FrameCount(), 50);
  ASSERT_EQ(events.size(), 49U * 3U);
  EXPECT_EQ(events[0], (SilenceEvent{0.02, 4}));
  EXPECT_EQ(events[1], (SilenceEvent{0.02, 0}));
  EXPECT_EQ(events[2], (SilenceEvent{0.02, 4}));
  // Frame 2 is loud; frame 3 is stamped with its own end.
  EXPECT_EQ(events[3], (SilenceEvent{3 * 0.02, 4}));
  EXPECT_EQ(events.back(), (SilenceEvent{1.0, 4}));

  analysis_.Restart();
  EXPECT_EQ(analysis_.FrameCount(), 0);
  events.clear();
  analysis_.AnalyzeFrame(quiet.data(), quiet.data(), window_, kSecondsPerFrame, profiles, events);
  EXPECT_EQ(events.front().timeSeconds, 0.02);
}

TEST_F(Mode11FrameTest, EmptyTableRaisesNothingButCountsFrames) {
  const Frame quiet = ConstantFrame(0);
  EXPECT_TRUE(Analyze(quiet, quiet, {}).empty());
  EXPECT_TRUE(Analyze(quiet, quiet, {}).empty());
  EXPECT_EQ(analysis_.FrameCount(), 2);
}

}  // namespace
}  // namespace tessaly
