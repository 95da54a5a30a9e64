// SPDX-License-Identifier: MIT
#include "bench/support/dependent_add_chain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace tessaly::bench {

double DependentAddChain(const double* terms, std::int32_t count, std::int64_t additions) {
  double sum = 0.0;
  std::int64_t done = 0;
  while (done < additions) {
    const std::int64_t run = std::min<std::int64_t>(count, additions - done);
    for (std::int64_t i = 0; i < run; ++i) sum += terms[i];
    done += run;
  }
  return sum;
}

double HourChainSeconds(int rounds) {
  // Terms of the size the level sums add (window-weighted sample magnitudes).
  std::vector<double> terms(480);
  for (std::size_t i = 0; i < terms.size(); ++i) terms[i] = 0.5 + static_cast<double>(i % 97);
  double best = 0.0;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    double sum = DependentAddChain(terms.data(), static_cast<std::int32_t>(terms.size()),
                                   kHourOfFrameSamples);
    benchmark::DoNotOptimize(sum);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (round == 0 || took.count() < best) best = took.count();
  }
  return best;
}

}  // namespace tessaly::bench
