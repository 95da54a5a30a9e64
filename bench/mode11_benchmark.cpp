// SPDX-License-Identifier: MIT
// Throughput of the mode-11 buffer analysis: one hour of 48 kHz stereo
// audio per iteration, fed in buffers of 10 ms or 100 ms, reported as
// multiples of real time. Also counts the heap allocations made while the
// buffers are fed, which must stay at zero once the stream runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/instruction_set.h"
#include "analysis/mode11_frame_levels.h"
#include "analyzer/CCutAnalyzer.h"
#include "bench/support/decimated_frames.h"
#include "bench/support/hour_of_buffers.h"
#include "bench/support/instruction_set_choice.h"
#include "tests/support/fake_platform.h"
#include "tests/support/pcm_synthesis.h"

namespace {

using tessaly::CCutAnalyzer;
using tessaly::bench::kHourSeconds;
using tessaly::bench::kSampleRate;
using tessaly::test::Channels;
using tessaly::test::PcmBuilder;

constexpr int kBlocksPerHour = 60;

// One minute of programme-like noise with a short digital silence every
// 30 s, so the silence test fires now and then; repeated to make an hour.
const PcmBuilder& MinuteOfAudio() {
  static const PcmBuilder pcm = [] {
    PcmBuilder builder(kSampleRate, 42);
    builder.Noise(29.6, 8000, Channels::kStereo)
        .Silence(0.4)
        .Noise(29.6, 6000, Channels::kStereo)
        .Silence(0.4);
    return builder;
  }();
  return pcm;
}

void ProcessBuffer11Hour(benchmark::State& state) {
  CCutAnalyzer analyzer(nullptr, tessaly::test::FakePlatform::Make().first);
  analyzer.SetParameter(tessaly::ParameterNumber(tessaly::ParameterId::kMode), 11);
  tessaly::bench::RunHourOfBuffers(state, analyzer, MinuteOfAudio(),
                                   &tessaly::ICutAnalyzer::ProcessBuffer11);
}

// The per-frame work alone, without the framing: an hour of 20 ms frames
// taken from the minute of audio (every second input frame, as the framing
// does).
void AnalyzeFrameHour(benchmark::State& state) {
  constexpr std::int32_t kFrameLength = 480;
  const PcmBuilder& minute = MinuteOfAudio();
  const std::int16_t* samples = minute.Samples().data();
  const std::int64_t frames = minute.FrameCount() / (2 * kFrameLength);
  std::vector<std::int16_t> left(static_cast<std::size_t>(frames * kFrameLength));
  std::vector<std::int16_t> right(left.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] = samples[4 * i];
    right[i] = samples[4 * i + 1];
  }
  tessaly::AnalysisWindow window;
  window.Build(kFrameLength);
  const std::vector<tessaly::ProfileEntry> profiles = {{0, 0.8, 1.0, 1.0},
                                                       {1, 0.8, 2.0, 2.0},
                                                       {2, 0.8, 3.0, 3.0},
                                                       {3, 0.8, 5.0, 4.0},
                                                       {4, 0.8, 7.0, 5.0}};
  tessaly::Mode11BufferAnalysis analysis;
  std::vector<tessaly::SilenceEvent> events;
  events.reserve(1 << 16);
  for (auto _ : state) {
    analysis.Restart();
    events.clear();
    for (int block = 0; block < kBlocksPerHour; ++block) {
      for (std::int64_t f = 0; f < frames; ++f) {
        analysis.AnalyzeFrame(left.data() + f * kFrameLength, right.data() + f * kFrameLength,
                              window, 0.02, profiles, events);
      }
    }
    benchmark::DoNotOptimize(events.data());
  }
  state.counters["x_realtime"] = benchmark::Counter(
      kHourSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(AnalyzeFrameHour)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The frame levels alone: an hour of frames measured `together` at a time by
// the kernel of each instruction set this processor has.
void Mode11KernelHour(benchmark::State& state) {
  const std::optional<tessaly::InstructionSet> set = tessaly::bench::InstructionSetToMeasure(state);
  if (!set) return;
  const auto together = static_cast<std::int32_t>(state.range(1));
  constexpr std::int32_t kFrameLength = 480;
  const tessaly::bench::DecimatedFrames frames(MinuteOfAudio(), kFrameLength);
  tessaly::AnalysisWindow window;
  window.Build(kFrameLength);
  const tessaly::Mode11FrameKernel kernel = tessaly::Mode11KernelFor(*set);
  std::vector<tessaly::Mode11FrameLevels> levels(static_cast<std::size_t>(together));
  for (auto _ : state) {
    for (int block = 0; block < kBlocksPerHour; ++block) {
      for (std::int64_t f = 0; f + together <= frames.Count(); f += together) {
        kernel(frames.Left(f), frames.Right(f), together, window, levels.data());
        benchmark::DoNotOptimize(levels.data());
      }
    }
  }
  state.SetLabel(tessaly::InstructionSetName(*set));
  state.counters["x_realtime"] = benchmark::Counter(
      kHourSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(Mode11KernelHour)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2}})
    ->ArgNames({"set", "together"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(ProcessBuffer11Hour)
    ->Arg(10)
    ->Arg(100)
    ->ArgName("buffer_ms")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BufferCalls11(benchmark::State& state) {
  CCutAnalyzer analyzer(nullptr, tessaly::test::FakePlatform::Make().first);
  analyzer.SetParameter(tessaly::ParameterNumber(tessaly::ParameterId::kMode), 11);
  tessaly::bench::RunBufferCalls(state, analyzer, MinuteOfAudio(),
                                 &tessaly::ICutAnalyzer::ProcessBuffer11);
}

BENCHMARK(BufferCalls11)->Unit(benchmark::kMillisecond);

}  // namespace
