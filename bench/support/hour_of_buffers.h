// SPDX-License-Identifier: MIT
// The shared body of the buffer-analysis benchmarks: one hour of 48 kHz
// stereo audio per iteration (a minute of audio fed sixty times), in buffers
// of state.range(0) milliseconds, with Reset and Init outside the timing.
// Reports the speed as a multiple of real time and the heap allocations made
// while the buffers of every hour after the first were fed (and, to show the
// count is live, those of the first hour). Between the hours it times one
// hour's chain of dependent additions (dependent_add_chain.h) and reports the
// best hour, the best chain and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "analyzer/CCutAnalyzer.h"
#include "tests/support/pcm_synthesis.h"

namespace tessaly::bench {

inline constexpr std::int32_t kSampleRate = 48000;
inline constexpr double kHourSeconds = 3600.0;

using ProcessBuffer = std::int32_t (ICutAnalyzer::*)(const void*, std::int64_t);

void RunHourOfBuffers(benchmark::State& state, CCutAnalyzer& analyzer,
                      const test::PcmBuilder& minute, ProcessBuffer process);

// The cost of a buffer itself, apart from its samples: as many calls as an
// hour of 10 ms buffers makes (360,000), each with two stereo frames (one
// analysed sample), so that the frame work is about 1/240 of that hour's.
// Reports the time per call and the calls' share of one hour's chain of
// dependent additions, timed between the rounds as above.
void RunBufferCalls(benchmark::State& state, CCutAnalyzer& analyzer, const test::PcmBuilder& minute,
                    ProcessBuffer process);

}  // namespace tessaly::bench
