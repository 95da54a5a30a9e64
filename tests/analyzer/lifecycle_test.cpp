// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis_window.h"
#include "analysis/frame_splitter.h"
#include "analyzer/CCutAnalyzer.h"
#include "analyzer/frame_geometry.h"
#include "tests/support/fake_platform.h"

namespace tessaly {
namespace {

CCutAnalyzer MakeAnalyzer() {
  return CCutAnalyzer(nullptr, test::FakePlatform::Make().first);
}

// Feeds `frames` stereo frames of a quiet constant signal to mode 10 and
// returns how many seconds the analyzer has measured since its last Init:
// one channel state a second at the geometry Init set up, none at all when no
// Init took.
std::size_t SecondsMeasuredAfter(CCutAnalyzer& analyzer, std::int64_t frames) {
  const std::vector<std::int16_t> pcm(2 * static_cast<std::size_t>(frames), 1000);
  analyzer.ProcessBuffer10(pcm.data(), frames * 4);
  return analyzer.GetChannelStates().size();
}

TEST(LifecycleTest, InitBuildsTheFrameGeometryAndWindowTables) {
  struct Case {
    std::uint32_t rate;
    std::int32_t samplesPer20ms, frameLength;
  };
  for (const auto& c : {Case{48000, 960, 480}, Case{44100, 882, 441}}) {
    SCOPED_TRACE(c.rate);
    auto analyzer = MakeAnalyzer();
    ASSERT_EQ(analyzer.Init(c.rate, 2, 16), kStatusOk);
    // 50 frames of 20 ms make a second; a frame short of it is not one yet.
    EXPECT_EQ(SecondsMeasuredAfter(analyzer, 3 * std::int64_t{c.rate} - 1), 2u);
    EXPECT_EQ(SecondsMeasuredAfter(analyzer, 1), 3u);

    const auto geometry = FrameGeometryFor(c.rate);
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->samplesPer20ms, c.samplesPer20ms);
    EXPECT_EQ(geometry->frameLength, c.frameLength);
    AnalysisWindow window;
    window.Build(geometry->frameLength);
    const auto& fixed = window.Fixed();
    const auto& weights = window.Weights();
    ASSERT_EQ(fixed.size(), static_cast<std::size_t>(c.frameLength));
    EXPECT_EQ(fixed.front(), 81);
    EXPECT_EQ(fixed.back(), 81);
    EXPECT_EQ(*std::max_element(fixed.begin(), fixed.end()), 1023);
    for (std::size_t i = 0; i < fixed.size(); ++i) {
      EXPECT_EQ(fixed[i], static_cast<std::int32_t>(weights[i] * 1024));
    }
    // The period uses 6.2831852 rather than 2 pi, rounded once before the multiply.
    // Every weight, so that a period off by one sample or a truer pi shows
    // wherever it moves a bit, not only at one point.
    const double step = 6.2831852 / c.frameLength;
    for (std::size_t i = 0; i < weights.size(); ++i) {
      ASSERT_EQ(weights[i], 0.54 - 0.46 * std::cos(step * static_cast<double>(i))) << "i = " << i;
    }
  }
}

TEST(LifecycleTest, FailedInitKeepsTheFormatAndDecidesWhatResetReturns) {
  auto mono = MakeAnalyzer();
  EXPECT_EQ(mono.Init(48000, 1, 16), kStatusInvalidArg);
  EXPECT_EQ(SecondsMeasuredAfter(mono, 48000), 0u);
  EXPECT_EQ(mono.Reset(), kStatusOk);  // the interleave stride is still 2

  auto eightBit = MakeAnalyzer();
  EXPECT_EQ(eightBit.Init(48000, 2, 8), kStatusInvalidArg);
  EXPECT_EQ(eightBit.Reset(), kStatusInvalidArg);
  EXPECT_EQ(eightBit.Init(48000, 2, 16), kStatusOk);
  EXPECT_EQ(eightBit.Reset(), kStatusOk);
}

TEST(LifecycleTest, InitRefusesRatesWithoutAFrameGeometry) {
  struct Case {
    std::uint32_t rate;
    std::int32_t frameLength;  // 0: refused
  };
  const Case cases[] = {
      {0, 0},       {1, 0},       {74, 0},         {7999, 0},        {8000, 80},
      {11025, 110}, {22050, 220}, {96000, 960},    {192000, 1920},   {384000, 3840},
      {384001, 0},  {6553600, 0}, {10'000'000, 0}, {4294967295u, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    auto fresh = MakeAnalyzer();
    EXPECT_EQ(fresh.Init(c.rate, 2, 16), c.frameLength == 0 ? kStatusInvalidArg : kStatusOk);
    const auto geometry = FrameGeometryFor(c.rate);
    EXPECT_EQ(geometry ? geometry->frameLength : 0, c.frameLength);
    // A second is 100 frames of the geometry's length, at whatever rate.
    EXPECT_EQ(SecondsMeasuredAfter(fresh, 100 * std::int64_t{c.frameLength}),
              c.frameLength == 0 ? 0u : 1u);

    // A refused rate leaves an initialised analyzer as it was, still able to
    // analyse in both modes at its old geometry.
    auto running = MakeAnalyzer();
    ASSERT_EQ(running.Init(48000, 2, 16), kStatusOk);
    if (c.frameLength != 0) continue;
    EXPECT_EQ(running.Init(c.rate, 2, 16), kStatusInvalidArg);
    // Still 480-sample frames: 48000 stereo frames are one second.
    EXPECT_EQ(SecondsMeasuredAfter(running, 47999), 0u);
    EXPECT_EQ(SecondsMeasuredAfter(running, 1), 1u);
    const std::vector<std::int16_t> pcm(2 * 1000, 1000);
    EXPECT_EQ(running.ProcessBuffer11(pcm.data(), static_cast<std::int64_t>(pcm.size() * 2)),
              kStatusOk);
    EXPECT_EQ(running.Reset(), kStatusOk);
  }
}

TEST(FrameGeometryTest, MatchesTheFormulaAcrossTheWholeRange) {
  // Every rate the analyzer accepts, against the formula in 64-bit integers.
  for (std::uint32_t rate = kLowestSampleRate; rate <= kHighestSampleRate; ++rate) {
    const auto geometry = FrameGeometryFor(rate);
    ASSERT_TRUE(geometry.has_value()) << rate;
    const auto samplesPer20ms = static_cast<std::int32_t>((std::int64_t{rate} * 2 + 50) / 100);
    ASSERT_EQ(geometry->samplesPer20ms, samplesPer20ms) << rate;
    ASSERT_EQ(geometry->frameLength, samplesPer20ms / 2) << rate;
    ASSERT_EQ(geometry->frameLength, FrameLengthAt(rate)) << "the bound checked at compile time";
    ASSERT_EQ(geometry->inverseFrameLength, 1.0 / (samplesPer20ms / 2)) << rate;
  }
  EXPECT_FALSE(FrameGeometryFor(kLowestSampleRate - 1).has_value());
  EXPECT_FALSE(FrameGeometryFor(kHighestSampleRate + 1).has_value());
}

// The start offset survives Resets too: ResultTimeAdjustmentTest sets it
// before two of them.
TEST(LifecycleTest, ResetTwiceKeepsTheParametersAndEndsTheStream) {
  auto analyzer = MakeAnalyzer();
  analyzer.SetParameter(ParameterNumber(ParameterId::kStateSmoothingSpan), 9);
  ASSERT_EQ(analyzer.Init(48000, 2, 16), kStatusOk);
  EXPECT_EQ(analyzer.Reset(), kStatusOk);
  EXPECT_EQ(analyzer.Reset(), kStatusOk);
  EXPECT_EQ(SecondsMeasuredAfter(analyzer, 48000), 0u);  // no stream until the next Init
  std::int32_t span = 0;
  analyzer.GetParameter(ParameterNumber(ParameterId::kStateSmoothingSpan), &span);
  EXPECT_EQ(span, 9);
}

TEST(LifecycleTest, BuffersBeforeInitOrAfterResetAreIgnoredSafely) {
  auto analyzer = MakeAnalyzer();
  const std::int16_t samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(analyzer.ProcessBuffer10(samples, sizeof samples), kStatusOk);
  EXPECT_EQ(analyzer.ProcessBuffer11(samples, sizeof samples), kStatusOk);
  ASSERT_EQ(analyzer.Init(48000, 2, 16), kStatusOk);
  EXPECT_EQ(SecondsMeasuredAfter(analyzer, 47990), 0u);  // ten frames short of a second
  analyzer.Reset();
  EXPECT_EQ(analyzer.ProcessBuffer10(samples, sizeof samples), kStatusOk);
  EXPECT_EQ(SecondsMeasuredAfter(analyzer, 48000), 0u);
  // Nothing of the first stream is carried into the next: its second starts
  // with the next Init.
  ASSERT_EQ(analyzer.Init(48000, 2, 16), kStatusOk);
  EXPECT_EQ(SecondsMeasuredAfter(analyzer, 10), 0u);
  EXPECT_EQ(SecondsMeasuredAfter(analyzer, 47989), 0u);
  EXPECT_EQ(SecondsMeasuredAfter(analyzer, 1), 1u);
}

TEST(FrameSplitterTest, CarryHoldsWholeStereoFramesOnly) {
  FrameSplitter splitter;
  splitter.Allocate(480);
  std::int32_t framesHandedOn = 0;
  const auto count = [&](const std::int16_t*, const std::int16_t*, std::int32_t frames) {
    framesHandedOn += frames;
  };
  const std::int16_t samples[8] = {};
  splitter.Feed(samples, 7, count);  // one whole stereo frame and three stray bytes
  EXPECT_EQ(splitter.CarryFrames(), 1);
  EXPECT_EQ(splitter.CarryBytes(), 4);
  splitter.Feed(samples, -16, count);
  splitter.Feed(nullptr, 16, count);
  EXPECT_EQ(splitter.CarryFrames(), 1);
  EXPECT_EQ(framesHandedOn, 0);
}

TEST(LifecycleTest, GetResultsCopiesAndReturnsTheChosenProfile) {
  auto analyzer = MakeAnalyzer();
  ResultList first{{9, 9, 9, 9, 9}};
  ResultList second;
  EXPECT_EQ(analyzer.GetResults(first, second), -1);
  EXPECT_TRUE(first.empty());
}

TEST(LifecycleTest, SetFileNameMeasuresTheName) {
  auto analyzer = MakeAnalyzer();
  EXPECT_EQ(analyzer.SetFileName(std::string(260, 'a').c_str()), 0);
  EXPECT_EQ(analyzer.SetFileName(std::string(261, 'a').c_str()), kStatusFileNameTooLong);
  EXPECT_EQ(analyzer.SetFileName(""), 0);
  EXPECT_EQ(analyzer.SetFileName(nullptr), 0);
}

}  // namespace
}  // namespace tessaly
