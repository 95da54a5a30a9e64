// SPDX-License-Identifier: MIT
// The kernel benchmarks run once per instruction set; the sets this
// processor lacks are skipped with a message rather than measured.
#pragma once

#include <benchmark/benchmark.h>

#include <optional>

#include "analysis/instruction_set.h"

namespace tessaly::bench {

// The set the benchmark's first argument names, or nothing (and the run
// marked as skipped) when this processor cannot run it.
std::optional<InstructionSet> InstructionSetToMeasure(benchmark::State& state);

}  // namespace tessaly::bench
