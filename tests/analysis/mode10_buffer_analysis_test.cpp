// SPDX-License-Identifier: MIT
#include "analysis/mode10_buffer_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "analysis/analysis_window.h"
#include "analysis/frame_splitter.h"
#include "analysis/instruction_set.h"
#include "analyzer/profiles.h"
#include "tests/support/pcm_synthesis.h"

namespace tessaly {
namespace {

using test::Channels;
using test::PcmBuilder;

constexpr std::int32_t kRate = 48000;
constexpr std::int32_t kFrameLength = 480;
const Mode10BlockSettings kDefaultBlocks{};

// The mode-10 analysis of one stream, fed with PCM buffers the way the
// analyzer feeds it.
struct Mode10Stream {
  explicit Mode10Stream(std::vector<ProfileEntry> profileTable = BuiltInMode10Profiles())
      : profiles(std::move(profileTable)) {
    window.Build(kFrameLength);
    splitter.Allocate(kFrameLength);
  }

  void Feed(const void* data, std::int64_t byteCount) {
    analysis.Feed(splitter, data, byteCount, window, settings, profiles, events);
  }
  void FeedFrames(const std::int16_t* interleaved, std::int64_t frames) {
    Feed(interleaved, frames * 4);
  }
  // One analysis frame of constant samples, bypassing the splitter.
  void AnalyzeConstantFrame(std::int16_t left, std::int16_t right) {
    const std::vector<std::int16_t> l(kFrameLength, left);
    const std::vector<std::int16_t> r(kFrameLength, right);
    const std::vector<std::int16_t> input = test::InputReadAs(l.data(), r.data(), kFrameLength);
    analysis.AnalyzeFrames(
        DecimatedStereo(reinterpret_cast<const unsigned char*>(input.data()), 2 * kFrameLength), 1,
        window, settings, profiles, events);
  }

  std::vector<ProfileEntry> profiles;
  Mode10BlockSettings settings = kDefaultBlocks;
  AnalysisWindow window;
  FrameSplitter splitter;
  Mode10BufferAnalysis analysis;
  std::vector<SilenceEvent> events;
};

std::vector<std::pair<double, std::int32_t>> Flatten(const std::vector<SilenceEvent>& events) {
  std::vector<std::pair<double, std::int32_t>> flat;
  for (const SilenceEvent& e : events) flat.emplace_back(e.timeSeconds, e.profileId);
  return flat;
}

void ExpectSameAnalysis(const Mode10Stream& a, const Mode10Stream& b) {
  EXPECT_EQ(Flatten(a.events), Flatten(b.events));
  EXPECT_EQ(a.analysis.ChannelStates(), b.analysis.ChannelStates());
  EXPECT_EQ(a.analysis.ChannelState(), b.analysis.ChannelState());
  EXPECT_EQ(a.analysis.SecondCount(), b.analysis.SecondCount());
  EXPECT_EQ(a.analysis.BlockCount(), b.analysis.BlockCount());
  EXPECT_EQ(a.analysis.PeakBlockLevel(), b.analysis.PeakBlockLevel());
  EXPECT_EQ(a.splitter.CarryFrames(), b.splitter.CarryFrames());
}

// Loud stereo, silences, mono, uncorrelated and quiet stretches.
PcmBuilder MixedProgramme() {
  PcmBuilder pcm(kRate, 7);
  pcm.Noise(6.0, 9000, Channels::kStereo).Silence(0.5).Tone(4.0, 440.0, 7000).Silence(0.3);
  pcm.Noise(5.0, 9000, Channels::kIndependent).Noise(3.0, 150, Channels::kStereo);
  pcm.Noise(4.0, 9000, 4000, Channels::kStereo).Silence(0.25).Noise(3.0, 9000, Channels::kStereo);
  pcm.ConstantFrames(1234, 5, -5);  // a partial frame left in the carry at the end
  return pcm;
}

TEST(Mode10BufferAnalysisTest, BufferSplitsDoNotChangeTheResult) {
  const PcmBuilder pcm = MixedProgramme();
  const std::int16_t* samples = pcm.Samples().data();
  const std::int64_t frames = pcm.FrameCount();

  // The plain C++ kernel fed at once, against every kernel fed in pieces.
  Mode10Stream whole;
  whole.analysis.UseInstructionSet(InstructionSet::kScalar);
  whole.FeedFrames(samples, frames);
  ASSERT_FALSE(whole.events.empty());
  ASSERT_GT(whole.analysis.SecondCount(), 20);
  ASSERT_NE(whole.splitter.CarryFrames(), 0);

  struct Split {
    const char* what;
    std::int64_t largest;  // buffer sizes are 0..largest stereo frames
    std::uint32_t seed;
  };
  const Split splits[] = {{"tiny buffers, odd and even", 7, 1},
                          {"around one frame", 1100, 2},
                          {"several frames", 9000, 3}};
  for (const InstructionSet set : SupportedInstructionSets()) {
    for (const Split& split : splits) {
      SCOPED_TRACE(testing::Message() << InstructionSetName(set) << ", " << split.what);
      std::mt19937 random(split.seed);
      std::uniform_int_distribution<std::int64_t> size(0, split.largest);
      Mode10Stream pieces;
      pieces.analysis.UseInstructionSet(set);
      for (std::int64_t done = 0; done < frames;) {
        const std::int64_t n = std::min(size(random), frames - done);
        pieces.FeedFrames(samples + 2 * done, n);
        done += n;
      }
      ExpectSameAnalysis(whole, pieces);
    }
  }
}

TEST(Mode10BufferAnalysisTest, NegativeCountsAndPartialFramesReadNothingExtra) {
  const PcmBuilder pcm = MixedProgramme();
  const std::vector<std::int16_t>& samples = pcm.Samples();
  const std::int64_t frames = pcm.FrameCount();

  Mode10Stream clean;
  clean.FeedFrames(samples.data(), frames);

  // Each buffer carries one to three stray bytes after its whole frames; a
  // negative count in between is an empty buffer.
  Mode10Stream ragged;
  std::vector<unsigned char> buffer;
  const std::int64_t chunk = 777;
  for (std::int64_t done = 0, k = 0; done < frames; ++k) {
    const std::int64_t n = std::min(chunk, frames - done);
    const std::int64_t stray = 1 + k % 3;
    buffer.assign(static_cast<std::size_t>(n * 4 + stray), 0xAB);
    std::memcpy(buffer.data(), samples.data() + 2 * done, static_cast<std::size_t>(n * 4));
    ragged.Feed(buffer.data(), n * 4 + stray);
    ragged.Feed(buffer.data(), -static_cast<std::int64_t>(buffer.size()));
    ragged.Feed(nullptr, 64);
    done += n;
  }
  ExpectSameAnalysis(clean, ragged);
  EXPECT_EQ(ragged.splitter.CarryBytes(), 4 * ragged.splitter.CarryFrames());
}

// Buffers that end on a frame whose partner has not arrived yet, each in an
// allocation of exactly its size (so that the address sanitizer sees any read
// past it), with vector-sized and odd runs of samples.
TEST(Mode10BufferAnalysisTest, BuffersEndingBeforeAPartnerAreReadOnlyToTheirEnd) {
  const PcmBuilder pcm = MixedProgramme();
  const std::vector<std::int16_t>& samples = pcm.Samples();
  const std::int64_t frames = pcm.FrameCount();

  Mode10Stream clean;
  clean.FeedFrames(samples.data(), frames);

  const std::int64_t sizes[] = {31, 1, 32, 33, 63, 479, 481, 959, 961, 2 * kFrameLength - 1};
  Mode10Stream exact;
  for (std::int64_t done = 0, k = 0; done < frames; ++k) {
    const std::int64_t n = std::min(sizes[k % std::size(sizes)], frames - done);
    const std::vector<std::int16_t> buffer(samples.begin() + 2 * done,
                                           samples.begin() + 2 * (done + n));
    exact.FeedFrames(buffer.data(), n);
    done += n;
  }
  ExpectSameAnalysis(clean, exact);
}

// A frame is measured as far as its buffers go; when the framing starts
// afresh (as a repeated Init does), what was measured of it is dropped.
TEST(Mode10BufferAnalysisTest, AFrameInProgressIsDroppedWhenTheFramingStartsAfresh) {
  const PcmBuilder pcm = MixedProgramme();
  Mode10Stream clean;
  clean.FeedFrames(pcm.Samples().data(), pcm.FrameCount());

  const PcmBuilder loud = PcmBuilder(kRate, 3).Noise(0.0125, 32000, Channels::kStereo);
  ASSERT_LT(loud.FrameCount(), 2 * kFrameLength);
  Mode10Stream restarted;
  restarted.FeedFrames(loud.Samples().data(), loud.FrameCount());
  ASSERT_NE(restarted.splitter.CarryFrames(), 0);
  restarted.splitter.Allocate(kFrameLength);
  restarted.FeedFrames(pcm.Samples().data(), pcm.FrameCount());
  ExpectSameAnalysis(clean, restarted);
}

// The channel state after each of two seconds of a signal, from a fresh start.
std::vector<std::int32_t> StatesOf(const PcmBuilder& pcm,
                                   const Mode10BlockSettings& settings = kDefaultBlocks) {
  Mode10Stream stream;
  stream.settings = settings;
  stream.FeedFrames(pcm.Samples().data(), pcm.FrameCount());
  return stream.analysis.ChannelStates();
}

TEST(Mode10BufferAnalysisTest, ChannelStateOfTypicalSignals) {
  // Left at the maximum and right at the minimum give a difference of -1
  // (16-bit wrap); a saturated difference would make the second Stereo.
  PcmBuilder wrapped(kRate);
  for (int period = 0; period < 2 * kRate / 8; ++period) {
    wrapped.ConstantFrames(2, 32767, -32768).ConstantFrames(6, 30000, 30000);
  }
  struct Case {
    const char* what;
    PcmBuilder pcm;
    std::vector<std::int32_t> expected;
  };
  const Case cases[] = {
      {"identical channels: mono",
       PcmBuilder(kRate).Noise(2.0, 9000, Channels::kIdentical),
       {0, 0}},
      {"correlated but different: stereo",
       PcmBuilder(kRate).Noise(2.0, 9000, Channels::kStereo),
       {1, 1}},
      {"independent: uncorrelated",
       PcmBuilder(kRate).Noise(2.0, 9000, Channels::kIndependent),
       {2, 2}},
      {"too quiet to judge", PcmBuilder(kRate).Noise(2.0, 200, Channels::kIndependent), {-1, -1}},
      {"one silent channel has correlation 0",
       PcmBuilder(kRate).Noise(2.0, 9000, 0, Channels::kIndependent),
       {2, 2}},
      {"the difference wraps in 16 bits", wrapped, {0, 0}},
      {"quiet after loud holds the state",
       PcmBuilder(kRate).Noise(1.0, 9000, Channels::kStereo).Silence(1.0),
       {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StatesOf(c.pcm), c.expected);
  }
}

TEST(Mode10BufferAnalysisTest, UncorrelatedMeansAMeanCorrelationBelowThreeTenths) {
  // Constant frames have a correlation of exactly 1 (equal channels), -1
  // (opposite channels) or 0 (silent right channel), so a second of 50 of
  // them sets its mean correlation to the hundredth; the left channel is
  // loud in every frame, so the second is never too quiet to judge.
  struct Case {
    const char* what;
    int correlated;  // frames with correlation 1
    int opposite;    // frames with correlation -1; the rest have 0
    bool uncorrelated;
  };
  const Case cases[] = {
      {"mean 0.28", 14, 0, true},
      {"mean 0.28 with opposite frames", 17, 3, true},
      {"mean exactly 0.3: not below", 15, 0, false},
      {"mean exactly 0.3 with opposite frames", 18, 3, false},
      {"mean 0.32", 16, 0, false},
      {"mean 0.34", 20, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mode10Stream stream;
    for (int frame = 0; frame < 50; ++frame) {
      if (frame < c.correlated) {
        stream.AnalyzeConstantFrame(9000, 9000);
      } else if (frame < c.correlated + c.opposite) {
        stream.AnalyzeConstantFrame(9000, -9000);
      } else {
        stream.AnalyzeConstantFrame(9000, 0);
      }
    }
    ASSERT_EQ(stream.analysis.ChannelStates().size(), 1u);
    EXPECT_EQ(stream.analysis.ChannelStates()[0] == kUncorrelated, c.uncorrelated)
        << "state " << stream.analysis.ChannelStates()[0];
  }
}

// The measures of one second of interleaved input, computed straight from
// their definition, to place the hysteresis band exactly on a signal.
struct SecondMeasures {
  double meanCorrelation = 0.0;
  double meanLeft = 0.0;
  double ratio = 0.0;
};

SecondMeasures ReferenceSecond(const std::int16_t* interleaved, const AnalysisWindow& window) {
  const std::int32_t n = window.Length();
  const auto windowed = [&](std::int32_t x, std::int32_t i) {
    return static_cast<std::int16_t>((x * window.Fixed()[static_cast<std::size_t>(i)]) >> 10);
  };
  double correlationSum = 0.0, leftSum = 0.0, diffSum = 0.0;
  for (int frame = 0; frame < 50; ++frame) {
    std::int64_t product = 0, magnitudes = 0;
    double left = 0.0, diff = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int64_t input = 2 * (std::int64_t{frame} * n + i);  // every second stereo frame
      const std::int16_t l = interleaved[2 * input];
      const std::int16_t r = interleaved[2 * input + 1];
      const std::int32_t wl = windowed(l, i), wr = windowed(r, i);
      const std::int32_t wd = windowed(static_cast<std::int16_t>(l - r), i);
      product += wl * wr;
      magnitudes += std::abs(wl) * std::abs(wr);
      left += std::abs(wl) * window.Weights()[static_cast<std::size_t>(i)];
      diff += std::abs(wd) * window.Weights()[static_cast<std::size_t>(i)];
    }
    correlationSum +=
        magnitudes == 0 ? 0.0 : static_cast<double>(product) / static_cast<double>(magnitudes);
    leftSum += left * (1.0 / n);
    diffSum += diff * (1.0 / n);
  }
  SecondMeasures m;
  m.meanCorrelation = correlationSum / 50;
  m.meanLeft = leftSum / 50;
  m.ratio = m.meanLeft / (diffSum / 50 + 1e-8);
  return m;
}

TEST(Mode10BufferAnalysisTest, HysteresisBandEdges) {
  // Second 1 is uncorrelated; second 2 is stereo-like with ratio r. The band
  // around the centre c is (c - 4, c + 4): inside it the state holds.
  PcmBuilder pcm(kRate, 11);
  pcm.Noise(1.0, 9000, Channels::kIndependent).StereoNoise(1.0, 9000, 0.07);
  AnalysisWindow window;
  window.Build(kFrameLength);
  const SecondMeasures second = ReferenceSecond(pcm.Samples().data() + 2 * kRate, window);
  ASSERT_GT(second.meanLeft, 120.0);
  ASSERT_GE(second.meanCorrelation, 0.3);
  const double r = second.ratio;
  const double inf = std::numeric_limits<double>::infinity();
  // Centres that put r exactly on an edge, found among the neighbours of
  // r + 4 and r - 4, and the nearest centres that put it just inside.
  const auto search = [](double from, double direction, auto&& holds) {
    double c = from;
    for (int step = 0; step < 8 && !holds(c); ++step) c = std::nextafter(c, direction);
    return c;
  };
  const double onLower = search(r + 4, inf, [&](double c) { return c - 4 == r; });
  const double insideLower = search(onLower, -inf, [&](double c) { return c - 4 < r; });
  const double onUpper = search(r - 4, inf, [&](double c) { return c + 4 == r; });
  const double insideUpper = search(onUpper, inf, [&](double c) { return c + 4 > r; });
  ASSERT_EQ(onLower - 4, r);
  ASSERT_LT(insideLower - 4, r);
  ASSERT_EQ(onUpper + 4, r);
  ASSERT_GT(insideUpper + 4, r);

  struct Case {
    const char* what;
    double centre;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"exactly on the lower edge: mono", onLower, kMono},
      {"just inside the lower edge: held", insideLower, kUncorrelated},
      {"exactly on the upper edge: mono", onUpper, kMono},
      {"just inside the upper edge: held", insideUpper, kUncorrelated},
      {"below the band: stereo", r + 4.5, kStereo},
      {"above the band: mono", r - 4.5, kMono},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the decision of the second second uses the case's centre.
    Mode10Stream stream;
    stream.FeedFrames(pcm.Samples().data(), kRate);
    ASSERT_EQ(stream.analysis.ChannelState(), kUncorrelated);
    stream.settings.ratioCentre = c.centre;
    stream.FeedFrames(pcm.Samples().data() + 2 * kRate, kRate);
    ASSERT_EQ(stream.analysis.ChannelStates().size(), 2u);
    EXPECT_EQ(stream.analysis.ChannelStates()[1], c.expected) << "r = " << r;
  }
}

struct TimedEvent {
  std::int32_t frame;  // 1-based frame after which the event appeared
  double time;
  friend bool operator==(const TimedEvent&, const TimedEvent&) = default;
};

std::vector<TimedEvent> EventsOfSilentFrames(std::vector<Mode10BlockSettings> settingsPerFrame) {
  Mode10Stream stream({{7, 0.5, 1.0, 100.0}});
  std::vector<TimedEvent> timed;
  for (std::size_t f = 0; f < settingsPerFrame.size(); ++f) {
    stream.settings = settingsPerFrame[f];
    const std::size_t before = stream.events.size();
    stream.AnalyzeConstantFrame(0, 0);
    for (std::size_t e = before; e < stream.events.size(); ++e) {
      timed.push_back({static_cast<std::int32_t>(f + 1), stream.events[e].timeSeconds});
    }
  }
  return timed;
}

std::ostream& operator<<(std::ostream& out, const TimedEvent& e) {
  return out << "{frame " << e.frame << ", " << e.time << " s}";
}

TEST(Mode10BufferAnalysisTest, BlockGridsCloseOnTheirFrames) {
  const Mode10BlockSettings ten{10, 5, 0.2, 12};
  const Mode10BlockSettings twenty{20, 10, 0.4, 12};
  // The main grid closes at frames 10, 20, ...; the shifted grid first at
  // blockShift + blockFrames. Both stamp (blockCount + 1) * blockSeconds - 0.2.
  EXPECT_EQ(EventsOfSilentFrames(std::vector(36, ten)),
            (std::vector<TimedEvent>{{10, 1 * 0.2 - 0.2},
                                     {15, 1 * 0.2 - 0.2},
                                     {20, 2 * 0.2 - 0.2},
                                     {25, 2 * 0.2 - 0.2},
                                     {30, 3 * 0.2 - 0.2},
                                     {35, 3 * 0.2 - 0.2}}));
  EXPECT_EQ(
      EventsOfSilentFrames(std::vector(50, twenty)),
      (std::vector<TimedEvent>{
          {20, 1 * 0.4 - 0.2}, {30, 1 * 0.4 - 0.2}, {40, 2 * 0.4 - 0.2}, {50, 2 * 0.4 - 0.2}}));

  // Lowering the block length mid-block closes the open blocks as soon as
  // they hold enough frames, rather than never.
  std::vector<Mode10BlockSettings> lowered(15, twenty);
  lowered.resize(30, ten);
  EXPECT_EQ(
      EventsOfSilentFrames(lowered),
      (std::vector<TimedEvent>{
          {16, 1 * 0.2 - 0.2}, {20, 1 * 0.2 - 0.2}, {26, 2 * 0.2 - 0.2}, {30, 2 * 0.2 - 0.2}}));
}

TEST(Mode10BufferAnalysisTest, BlockCountAndPeakFollowTheGrids) {
  Mode10Stream stream;
  for (int f = 0; f < 14; ++f) stream.AnalyzeConstantFrame(1000, 1000);
  EXPECT_EQ(stream.analysis.BlockCount(), 0);
  const double firstPeak = stream.analysis.PeakBlockLevel();
  EXPECT_GT(firstPeak, 0.0) << "the first main-grid block closed at frame 10";
  stream.AnalyzeConstantFrame(1000, 1000);
  EXPECT_EQ(stream.analysis.BlockCount(), 1) << "the first shifted-grid block closed at frame 15";
  for (int f = 0; f < 4; ++f) stream.AnalyzeConstantFrame(3000, 0);
  EXPECT_EQ(stream.analysis.PeakBlockLevel(), firstPeak) << "block 2 is not complete yet";
  stream.AnalyzeConstantFrame(3000, 0);
  EXPECT_GT(stream.analysis.PeakBlockLevel(), firstPeak) << "block 2 closed at frame 20";
  EXPECT_EQ(stream.analysis.BlockCount(), 1);
  for (int f = 0; f < 5; ++f) stream.AnalyzeConstantFrame(0, 0);
  EXPECT_EQ(stream.analysis.BlockCount(), 2);
  EXPECT_GT(stream.analysis.PeakBlockLevel(), firstPeak) << "the peak only grows";
}

TEST(Mode10BufferAnalysisTest, SilenceTestComparesStrictly) {
  // Silent frames: every level is 0, so a block's reference is 1e-8 and
  // every frame lies 1e-8 from it.
  const double up = std::numeric_limits<double>::infinity();
  const std::vector<ProfileEntry> profiles{
      {0, 0.5, 1.0, 100.0},
      {1, 0.5, 1e-8, 100.0},  // distance 1e-8 is not closer than 1e-8
      {2, 0.5, std::nextafter(1e-8, up), 100.0},
      {3, 1.0, 1.0, 100.0},  // all ten steady: 1.0 is not above 1.0
      {4, std::nextafter(1.0, 0.0), 1.0, 100.0},
      {5, 0.5, 1.0, 1e-8},  // reference 1e-8 is not below 1e-8
      {6, 0.5, 1.0, std::nextafter(1e-8, up)},
      {8, 0.5, 1.0, 100.0},  // a second match: same time, table order
  };
  Mode10Stream stream(profiles);
  for (int f = 0; f < 10; ++f) stream.AnalyzeConstantFrame(0, 0);
  EXPECT_EQ(Flatten(stream.events), (std::vector<std::pair<double, std::int32_t>>{
                                        {0.0, 0}, {0.0, 2}, {0.0, 4}, {0.0, 6}, {0.0, 8}}));

  // The right channel must be below the ceiling as well.
  Mode10Stream loudRight({{0, 0.5, 1.0, 100.0}, {1, 0.5, 1.0, 1e6}});
  for (int f = 0; f < 10; ++f) loudRight.AnalyzeConstantFrame(0, 1000);
  EXPECT_EQ(Flatten(loudRight.events), (std::vector<std::pair<double, std::int32_t>>{{0.0, 1}}));
}

TEST(Mode10BufferAnalysisTest, RestartGivesTheResultOfAFreshAnalysis) {
  const PcmBuilder first = MixedProgramme();
  PcmBuilder second(kRate, 3);
  second.Noise(3.3, 8000, Channels::kIdentical).Silence(0.45).Noise(4.1, 8000, Channels::kStereo);

  Mode10Stream fresh;
  fresh.FeedFrames(second.Samples().data(), second.FrameCount());

  Mode10Stream reused;
  reused.FeedFrames(first.Samples().data(), first.FrameCount());
  reused.analysis.Restart();
  reused.splitter.ClearCarry();
  reused.events.clear();
  reused.FeedFrames(second.Samples().data(), second.FrameCount());
  ExpectSameAnalysis(fresh, reused);
}

}  // namespace
}  // namespace tessaly
