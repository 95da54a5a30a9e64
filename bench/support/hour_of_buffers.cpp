// SPDX-License-Identifier: MIT
#include "bench/support/hour_of_buffers.h"

#include <algorithm>
#include <chrono>

#include "bench/support/allocation_counter.h"
#include "bench/support/dependent_add_chain.h"

namespace tessaly::bench {

void RunHourOfBuffers(benchmark::State& state, CCutAnalyzer& analyzer,
                      const test::PcmBuilder& minute, ProcessBuffer process) {
  constexpr int kMinutesPerHour = 60;
  const std::int64_t bufferFrames = state.range(0) * kSampleRate / 1000;
  const std::int16_t* samples = minute.Samples().data();
  const std::int64_t minuteFrames = minute.FrameCount();

  std::uint64_t buffers = 0;
  std::uint64_t steadyAllocations = 0;
  std::uint64_t firstHourAllocations = 0;
  bool firstHour = true;
  double bestHour = 0.0;
  double bestChain = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    // The yardstick runs between the hours, so both see the same machine load.
    const double chain = HourChainSeconds(1);
    bestChain = (bestChain == 0.0 || chain < bestChain) ? chain : bestChain;
    analyzer.Reset();
    analyzer.Init(kSampleRate, 2, 16);
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t before = AllocationCount();
    for (int m = 0; m < kMinutesPerHour; ++m) {
      for (std::int64_t at = 0; at < minuteFrames; at += bufferFrames) {
        const std::int64_t frames = std::min(bufferFrames, minuteFrames - at);
        (analyzer.*process)(samples + 2 * at, frames * 4);
        ++buffers;
      }
    }
    // The first hour grows the event list to its size; later hours reuse it.
    const std::uint64_t made = AllocationCount() - before;
    const std::chrono::duration<double> hour = std::chrono::steady_clock::now() - start;
    bestHour = (bestHour == 0.0 || hour.count() < bestHour) ? hour.count() : bestHour;
    (firstHour ? firstHourAllocations : steadyAllocations) += made;
    firstHour = false;
    benchmark::DoNotOptimize(analyzer.SilenceEvents().data());
  }
  state.counters["x_realtime"] = benchmark::Counter(
      kHourSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Best hour against the best one-chain hour of the same run: at most 1.5 is
  // the goal, whatever the machine.
  state.counters["best_ms"] = bestHour * 1000.0;
  state.counters["chain_ms"] = bestChain * 1000.0;
  state.counters["chain_ratio"] = bestChain > 0.0 ? bestHour / bestChain : 0.0;
  state.counters["best_x_realtime"] = bestHour > 0.0 ? kHourSeconds / bestHour : 0.0;
  state.counters["buffers"] = static_cast<double>(buffers);
  state.counters["allocs_steady"] = static_cast<double>(steadyAllocations);
  // Non-zero: the event list grows in the first hour, which shows the counter works.
  state.counters["allocs_first_hour"] = static_cast<double>(firstHourAllocations);
  state.counters["events"] = static_cast<double>(analyzer.SilenceEvents().size());
}

void RunBufferCalls(benchmark::State& state, CCutAnalyzer& analyzer, const test::PcmBuilder& minute,
                    ProcessBuffer process) {
  constexpr std::int64_t kCalls = 3600 * 100;
  constexpr std::int64_t kFramesPerCall = 2;
  const std::int16_t* samples = minute.Samples().data();
  const std::int64_t minuteCalls = minute.FrameCount() / kFramesPerCall;
  double bestRound = 0.0;
  double bestChain = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const double chain = HourChainSeconds(1);
    bestChain = (bestChain == 0.0 || chain < bestChain) ? chain : bestChain;
    analyzer.Reset();
    analyzer.Init(kSampleRate, 2, 16);
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t call = 0; call < kCalls; ++call) {
      const std::int64_t at = (call % minuteCalls) * kFramesPerCall;
      (analyzer.*process)(samples + 2 * at, kFramesPerCall * 4);
    }
    const std::chrono::duration<double> round = std::chrono::steady_clock::now() - start;
    bestRound = (bestRound == 0.0 || round.count() < bestRound) ? round.count() : bestRound;
    benchmark::DoNotOptimize(analyzer.SilenceEvents().data());
  }
  state.counters["ns_per_buffer"] = bestRound * 1e9 / static_cast<double>(kCalls);
  state.counters["chain_ms"] = bestChain * 1000.0;
  // What the buffers of an hour in 10 ms buffers cost beyond their samples,
  // in chains.
  state.counters["chain_share"] = bestChain > 0.0 ? bestRound / bestChain : 0.0;
}

}  // namespace tessaly::bench
