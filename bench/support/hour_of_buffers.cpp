#include "bench/support/hour_of_buffers.h"

#include <algorithm>

#include "bench/support/allocation_counter.h"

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
  for (auto _ : state) {
    state.PauseTiming();
    analyzer.Reset();
    analyzer.Init(kSampleRate, 2, 16);
    state.ResumeTiming();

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
    (firstHour ? firstHourAllocations : steadyAllocations) += made;
    firstHour = false;
    benchmark::DoNotOptimize(analyzer.SilenceEvents().data());
  }
  state.counters["x_realtime"] = benchmark::Counter(
      kHourSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["buffers"] = static_cast<double>(buffers);
  state.counters["allocs_steady"] = static_cast<double>(steadyAllocations);
  // Non-zero: the event list grows in the first hour, which shows the counter works.
  state.counters["allocs_first_hour"] = static_cast<double>(firstHourAllocations);
  state.counters["events"] = static_cast<double>(analyzer.SilenceEvents().size());
}

}  // namespace tessaly::bench
