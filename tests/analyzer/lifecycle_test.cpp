#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analyzer/CCutAnalyzer.h"
#include "analyzer/frame_geometry.h"
#include "tests/support/fake_platform.h"

namespace tessaly {
namespace {

CCutAnalyzer MakeAnalyzer() {
  return CCutAnalyzer(nullptr, test::FakePlatform::Make().first);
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
    EXPECT_TRUE(analyzer.Initialized());
    EXPECT_EQ(analyzer.SamplesPer20ms(), c.samplesPer20ms);
    EXPECT_EQ(analyzer.FrameLength(), c.frameLength);

    const auto& fixed = analyzer.Window().Fixed();
    const auto& weights = analyzer.Window().Weights();
    ASSERT_EQ(fixed.size(), static_cast<std::size_t>(c.frameLength));
    EXPECT_EQ(fixed.front(), 81);
    EXPECT_EQ(fixed.back(), 81);
    EXPECT_EQ(*std::max_element(fixed.begin(), fixed.end()), 1023);
    for (std::size_t i = 0; i < fixed.size(); ++i) {
      EXPECT_EQ(fixed[i], static_cast<std::int32_t>(weights[i] * 1024));
    }
    // The period uses 6.2831852 rather than 2 pi, rounded once before the multiply.
    const double step = 6.2831852 / c.frameLength;
    EXPECT_EQ(weights[7], 0.54 - 0.46 * std::cos(step * 7));
  }
}

TEST(LifecycleTest, FailedInitKeepsTheFormatAndDecidesWhatResetReturns) {
  auto mono = MakeAnalyzer();
  EXPECT_EQ(mono.Init(48000, 1, 16), kStatusInvalidArg);
  EXPECT_FALSE(mono.Initialized());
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
    EXPECT_EQ(fresh.Initialized(), c.frameLength != 0);
    EXPECT_EQ(fresh.FrameLength(), c.frameLength);
    EXPECT_EQ(fresh.Window().Fixed().size(), static_cast<std::size_t>(c.frameLength));

    // A refused rate leaves an initialised analyzer as it was, still able to
    // analyse in both modes at its old geometry.
    auto running = MakeAnalyzer();
    ASSERT_EQ(running.Init(48000, 2, 16), kStatusOk);
    if (c.frameLength != 0) continue;
    EXPECT_EQ(running.Init(c.rate, 2, 16), kStatusInvalidArg);
    EXPECT_TRUE(running.Initialized());
    EXPECT_EQ(running.FrameLength(), 480);
    const std::vector<std::int16_t> pcm(2 * 1000, 1000);  // one 960-frame step and 40 over
    running.ProcessBuffer11(pcm.data(), static_cast<std::int64_t>(pcm.size() * 2));
    EXPECT_EQ(running.Splitter().CarryFrames(), 40);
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
    ASSERT_EQ(geometry->inverseFrameLength, 1.0 / (samplesPer20ms / 2)) << rate;
  }
  EXPECT_FALSE(FrameGeometryFor(kLowestSampleRate - 1).has_value());
  EXPECT_FALSE(FrameGeometryFor(kHighestSampleRate + 1).has_value());
}

TEST(LifecycleTest, ResetTwiceKeepsResultsParametersAndOffset) {
  auto analyzer = MakeAnalyzer();
  analyzer.SetParameter(1, 9);
  analyzer.SetStartOffset(2.5);
  ASSERT_EQ(analyzer.Init(48000, 2, 16), kStatusOk);
  EXPECT_EQ(analyzer.Reset(), kStatusOk);
  EXPECT_EQ(analyzer.Reset(), kStatusOk);
  EXPECT_FALSE(analyzer.Initialized());
  EXPECT_TRUE(analyzer.Window().Fixed().empty());
  std::int32_t span = 0;
  analyzer.GetParameter(1, &span);
  EXPECT_EQ(span, 9);
  EXPECT_EQ(analyzer.StartOffsetSeconds(), 2.5);
}

TEST(LifecycleTest, BuffersBeforeInitOrAfterResetAreIgnoredSafely) {
  auto analyzer = MakeAnalyzer();
  const std::int16_t samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(analyzer.ProcessBuffer10(samples, sizeof samples), kStatusOk);
  EXPECT_EQ(analyzer.ProcessBuffer11(samples, sizeof samples), kStatusOk);
  ASSERT_EQ(analyzer.Init(48000, 2, 16), kStatusOk);
  analyzer.Reset();
  EXPECT_EQ(analyzer.ProcessBuffer10(samples, sizeof samples), kStatusOk);
  EXPECT_EQ(analyzer.Splitter().CarryFrames(), 0);
}

TEST(LifecycleTest, CarryHoldsWholeStereoFramesOnly) {
  auto analyzer = MakeAnalyzer();
  ASSERT_EQ(analyzer.Init(48000, 2, 16), kStatusOk);
  const std::int16_t samples[8] = {};
  analyzer.ProcessBuffer10(samples, 7);  // one whole stereo frame and three stray bytes
  EXPECT_EQ(analyzer.Splitter().CarryFrames(), 1);
  EXPECT_EQ(analyzer.Splitter().CarryBytes(), 4);
  analyzer.ProcessBuffer10(samples, -16);
  analyzer.ProcessBuffer10(nullptr, 16);
  EXPECT_EQ(analyzer.Splitter().CarryFrames(), 1);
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
