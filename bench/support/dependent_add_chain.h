// SPDX-License-Identifier: MIT
// The latency floor the buffer analyses are measured against: one chain of
// dependent double additions, as many as an hour of 480-sample frames has
// samples (86.4 million), in a plain `s += x` loop. Each level sum of a frame
// is such a chain, so an analysis of an hour cannot beat this by much on one
// core however it is written; its time is a machine-independent yardstick.
#pragma once

#include <cstdint>

namespace tessaly::bench {

inline constexpr std::int64_t kHourOfFrameSamples = 180000LL * 480;

// Adds `terms[i % count]` for i = 0 .. additions-1 into one running sum.
double DependentAddChain(const double* terms, std::int32_t count, std::int64_t additions);

// Seconds one hour's chain takes on this core (the best of `rounds` runs).
double HourChainSeconds(int rounds);

}  // namespace tessaly::bench
