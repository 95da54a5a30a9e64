// SPDX-License-Identifier: MIT
// Throughput of the mode-10 buffer analysis on one hour of 48 kHz stereo
// audio fed in buffers of 10 ms or 100 ms, as multiples of real time, with a
// count of the heap allocations made while the buffers are fed; and the
// mode-10 finish pass on a long recording with many silence events.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/instruction_set.h"
#include "analysis/mode10_frame_measures.h"
#include "analyzer/CCutAnalyzer.h"
#include "analyzer/profiles.h"
#include "bench/support/hour_of_buffers.h"
#include "bench/support/instruction_set_choice.h"
#include "detection/mode10/finish_pass.h"
#include "tests/support/fake_platform.h"
#include "tests/support/pcm_synthesis.h"

namespace {

using tessaly::CCutAnalyzer;
using tessaly::bench::kSampleRate;
using tessaly::test::Channels;
using tessaly::test::PcmBuilder;

// One minute of programme-like audio: stereo, mono and uncorrelated
// stretches with short digital silences, so every part of the analysis runs.
const PcmBuilder& MinuteOfAudio() {
  static const PcmBuilder pcm = [] {
    PcmBuilder builder(kSampleRate, 10);
    builder.Noise(19.6, 9000, Channels::kStereo).Silence(0.4);
    builder.Noise(14.7, 7000, Channels::kIdentical).Silence(0.3);
    builder.Noise(9.6, 8000, Channels::kIndependent).Silence(0.4);
    builder.Noise(15.0, 6000, Channels::kStereo);
    return builder;
  }();
  return pcm;
}

void ProcessBuffer10Hour(benchmark::State& state) {
  CCutAnalyzer analyzer(nullptr, tessaly::test::FakePlatform::Make().first);
  tessaly::bench::RunHourOfBuffers(state, analyzer, MinuteOfAudio(),
                                   &tessaly::ICutAnalyzer::ProcessBuffer10);
  state.counters["seconds"] = static_cast<double>(analyzer.GetChannelStates().size());
}

BENCHMARK(ProcessBuffer10Hour)
    ->Arg(10)
    ->Arg(100)
    ->ArgName("buffer_ms")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BufferCalls10(benchmark::State& state) {
  CCutAnalyzer analyzer(nullptr, tessaly::test::FakePlatform::Make().first);
  tessaly::bench::RunBufferCalls(state, analyzer, MinuteOfAudio(),
                                 &tessaly::ICutAnalyzer::ProcessBuffer10);
}

BENCHMARK(BufferCalls10)->Unit(benchmark::kMillisecond);

// Three hours with a break of six spots every ten minutes, a silence event
// for every profile every 0.2 s of each gap and stray events in between, and
// channel states that change between stereo and mono stretches.
struct FinishInputs {
  std::vector<std::int32_t> channelStates;
  std::vector<tessaly::SilenceEvent> events;
  std::int64_t seconds = 0;
};

FinishInputs ManyEvents() {
  FinishInputs inputs;
  inputs.seconds = 3 * 3600;
  for (std::int64_t s = 0; s < inputs.seconds; ++s) {
    inputs.channelStates.push_back((s / 300) % 4 == 3 ? tessaly::kMono : tessaly::kStereo);
  }
  for (double breakStart = 300.0; breakStart < 3 * 3600.0; breakStart += 600.0) {
    for (int spot = 0; spot <= 6; ++spot) {
      const double gap = breakStart + spot * 20.4;
      for (double t = gap; t < gap + 0.4; t += 0.2) {
        for (std::int32_t profile = 0; profile < 9; ++profile)
          inputs.events.push_back({t, profile});
      }
    }
    for (double t = breakStart + 200.0; t < breakStart + 590.0; t += 37.0) {
      inputs.events.push_back({t, 4});
      inputs.events.push_back({t, 8});
    }
  }
  return inputs;
}

void Finish10ManyEvents(benchmark::State& state) {
  const FinishInputs inputs = ManyEvents();
  const std::vector<tessaly::ProfileEntry> profiles = tessaly::BuiltInMode10Profiles();
  std::size_t commercials = 0;
  for (auto _ : state) {
    std::vector<std::int32_t> states = inputs.channelStates;
    tessaly::ScanState scan;
    tessaly::AnalysisResults results;
    tessaly::mode10::RunFinishPass(states, inputs.seconds, inputs.events, 2000.0, profiles, {},
                                   scan, results);
    commercials = results.commercial.size();
    benchmark::DoNotOptimize(results.programme.data());
  }
  state.counters["events"] = static_cast<double>(inputs.events.size());
  state.counters["commercials"] = static_cast<double>(commercials);
}

BENCHMARK(Finish10ManyEvents)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The frame measures alone, without framing or blocks: an hour of 20 ms
// frames read from the minute of audio, measured `together` at a time by the
// kernel of each instruction set this processor has.
void Mode10KernelHour(benchmark::State& state) {
  const std::optional<tessaly::InstructionSet> set = tessaly::bench::InstructionSetToMeasure(state);
  if (!set) return;
  const auto together = static_cast<std::int32_t>(state.range(1));
  constexpr std::int32_t kFrameLength = 480;
  const PcmBuilder& minute = MinuteOfAudio();
  const tessaly::DecimatedStereo input(
      reinterpret_cast<const unsigned char*>(minute.Samples().data()), minute.FrameCount());
  const std::int64_t frameCount = minute.FrameCount() / (2 * kFrameLength);
  tessaly::AnalysisWindow window;
  window.Build(kFrameLength);
  const tessaly::Mode10FrameKernel kernel = tessaly::Mode10KernelFor(*set);
  std::vector<tessaly::Mode10FrameMeasures> measures(static_cast<std::size_t>(together));
  for (auto _ : state) {
    for (int m = 0; m < 60; ++m) {
      for (std::int64_t f = 0; f + together <= frameCount; f += together) {
        kernel.measureFrames(input.From(f * kFrameLength), together, window, measures.data());
        benchmark::DoNotOptimize(measures.data());
      }
    }
  }
  state.SetLabel(tessaly::InstructionSetName(*set));
  state.counters["x_realtime"] =
      benchmark::Counter(tessaly::bench::kHourSeconds * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

BENCHMARK(Mode10KernelHour)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2}})
    ->ArgNames({"set", "together"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
