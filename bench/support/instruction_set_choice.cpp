// SPDX-License-Identifier: MIT
#include "bench/support/instruction_set_choice.h"

#include <algorithm>
#include <vector>

namespace tessaly::bench {

std::optional<InstructionSet> InstructionSetToMeasure(benchmark::State& state) {
  const auto set = static_cast<InstructionSet>(state.range(0));
  const std::vector<InstructionSet> supported = SupportedInstructionSets();
  if (std::find(supported.begin(), supported.end(), set) == supported.end()) {
    state.SkipWithError("instruction set not supported here");
    return std::nullopt;
  }
  return set;
}

}  // namespace tessaly::bench
