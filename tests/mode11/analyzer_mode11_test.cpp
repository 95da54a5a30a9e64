// SPDX-License-Identifier: MIT
// Mode 11 through the analyzer: PCM in, segments out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/analysis_window.h"
#include "analysis/frame_splitter.h"
#include "analysis/mode11_buffer_analysis.h"
#include "analyzer/CCutAnalyzer.h"
#include "analyzer/profiles.h"
#include "tests/support/fake_platform.h"
#include "tests/support/pcm_synthesis.h"

namespace tessaly {
namespace {

using test::Channels;
using test::PcmBuilder;

constexpr std::int32_t kRate = 48000;

CCutAnalyzer MakeMode11Analyzer() {
  CCutAnalyzer analyzer(nullptr, test::FakePlatform::Make().first);
  analyzer.SetParameter(ParameterNumber(ParameterId::kMode), 11);
  EXPECT_EQ(analyzer.Init(kRate, 2, 16), 0);
  return analyzer;
}

// Feeds `pcm` in buffers of the given sizes in stereo frames, cycling
// through them.
template <typename Stream>
void Feed(Stream& stream, const PcmBuilder& pcm, const std::vector<std::int64_t>& sizes) {
  const std::int16_t* samples = pcm.Samples().data();
  const std::int64_t frames = pcm.FrameCount();
  std::size_t next = 0;
  for (std::int64_t at = 0; at < frames;) {
    const std::int64_t size = std::min(sizes[next++ % sizes.size()], frames - at);
    stream.ProcessBuffer11(samples + 2 * at, size * 4);
    at += size;
  }
}

// Mode 11's buffer work as the analyzer does it (frame splitter, built-in
// profiles, 20 ms blocks), with what it measured in the open.
struct Mode11Stream {
  Mode11Stream() {
    window.Build(kRate / 100);
    splitter.Allocate(kRate / 100);
  }
  void ProcessBuffer11(const void* samples, std::int64_t byteCount) {
    splitter.Feed(samples, byteCount,
                  [&](const std::int16_t* left, const std::int16_t* right, std::int32_t count) {
                    analysis.AnalyzeFrames(left, right, count, window, 0.02, profiles, events);
                  });
  }

  std::vector<ProfileEntry> profiles = BuiltInMode11Profiles();
  AnalysisWindow window;
  FrameSplitter splitter;
  Mode11BufferAnalysis analysis;
  std::vector<SilenceEvent> events;
};

TEST(Mode11Analyzer, EventsDoNotDependOnHowTheStreamIsSplit) {
  PcmBuilder pcm(kRate, 7);
  pcm.Noise(0.5, 6000, Channels::kStereo)
      .Silence(0.3)
      .Constant(0.2, -300, 41)
      .Tone(0.3, 440.0, 3.0)
      .Noise(0.4, 2.0, 2.0, Channels::kIndependent)
      .Silence(0.25);

  Mode11Stream whole;
  Feed(whole, pcm, {pcm.FrameCount()});
  ASSERT_FALSE(whole.events.empty());

  // Whole frames of 1, odd and even sizes, shorter and longer than a frame.
  const std::vector<std::vector<std::int64_t>> splits = {
      {1}, {959}, {960, 961}, {7, 1920, 3, 2000}, {4801, 1, 1}};
  for (const auto& sizes : splits) {
    SCOPED_TRACE(sizes.front());
    Mode11Stream split;
    Feed(split, pcm, sizes);
    EXPECT_EQ(split.events, whole.events);
    EXPECT_EQ(split.analysis.FrameCount(), whole.analysis.FrameCount());
    EXPECT_EQ(split.splitter.CarryFrames(), whole.splitter.CarryFrames());
  }
}

constexpr double kProgrammeSeconds = 150.0;
constexpr double kSpotSeconds = 25.0;
constexpr double kGapSeconds = 0.4;
constexpr int kSpots = 5;

// Programme, a break of five spots between short digital silences,
// programme. Generated and fed in stretches of at most 10 s to keep memory
// small; every stretch is a whole number of 20 ms frames.
void FeedRecordingWithBreak(CCutAnalyzer& analyzer) {
  std::uint64_t seed = 100;
  const auto feedNoise = [&](double seconds, double amplitude) {
    for (double left = seconds; left > 0.0; left -= 10.0) {
      PcmBuilder pcm(kRate, ++seed);
      pcm.Noise(std::min(left, 10.0), amplitude, Channels::kStereo);
      Feed(analyzer, pcm, {1764, 441, 3000});
    }
  };
  const auto feedSilence = [&] {
    PcmBuilder pcm(kRate);
    pcm.Silence(kGapSeconds);
    Feed(analyzer, pcm, {1000});
  };
  feedNoise(kProgrammeSeconds, 8000);
  for (int spot = 0; spot < kSpots; ++spot) {
    feedSilence();
    feedNoise(kSpotSeconds, 6000);
  }
  feedSilence();
  feedNoise(kProgrammeSeconds, 8000);
}

TEST(Mode11Analyzer, FindsTheBreakOfASyntheticRecording) {
  CCutAnalyzer analyzer = MakeMode11Analyzer();
  FeedRecordingWithBreak(analyzer);
  analyzer.Finish11();
  ResultList programme;
  ResultList commercial;
  const std::int32_t chosen = analyzer.GetResults(programme, commercial);

  // Each silence covers the 20 frames that end at 150.02 .. 150.40 s, and
  // so on; its boundary is their middle.
  const double firstBoundary = (150.02 + 150.40) / 2;
  const double lastBoundary = firstBoundary + kSpots * (kSpotSeconds + kGapSeconds);
  const double end = 427.0;  // 427.4 s analysed, in whole seconds

  EXPECT_EQ(chosen, 0);
  ASSERT_EQ(programme.size(), 2U);
  ASSERT_EQ(commercial.size(), 1U);
  EXPECT_EQ(programme[0].start, 0.0);
  EXPECT_NEAR(programme[0].end, firstBoundary, 1e-9);
  EXPECT_NEAR(programme[1].start, lastBoundary, 1e-9);
  EXPECT_EQ(programme[1].end, end);
  EXPECT_EQ(commercial[0].start, programme[0].end);
  EXPECT_EQ(commercial[0].end, programme[1].start);
  EXPECT_EQ(commercial[0].length, commercial[0].end - commercial[0].start);
  EXPECT_EQ(commercial[0].pieceCount, kSpots);
  for (const ResultRecord& record : programme) EXPECT_EQ(record.kind, 5);
  EXPECT_EQ(commercial[0].kind, 5);
}

TEST(Mode11Analyzer, ASecondStreamGivesTheResultsOfAFreshAnalyzer) {
  CCutAnalyzer fresh = MakeMode11Analyzer();
  FeedRecordingWithBreak(fresh);
  fresh.Finish11();
  ResultList freshProgramme;
  ResultList freshCommercial;
  const std::int32_t freshChosen = fresh.GetResults(freshProgramme, freshCommercial);
  ASSERT_EQ(freshChosen, 0);

  // A first stream with a break of its own, finished and reset.
  CCutAnalyzer reused = MakeMode11Analyzer();
  FeedRecordingWithBreak(reused);
  reused.Finish11();
  ASSERT_EQ(reused.Reset(), 0);
  ASSERT_EQ(reused.Init(kRate, 2, 16), 0);

  FeedRecordingWithBreak(reused);
  reused.Finish11();
  ResultList programme;
  ResultList commercial;
  EXPECT_EQ(reused.GetResults(programme, commercial), freshChosen);
  EXPECT_EQ(programme, freshProgramme);
  EXPECT_EQ(commercial, freshCommercial);
}

}  // namespace
}  // namespace tessaly
