// SPDX-License-Identifier: MIT
#include "analysis/instruction_set.h"

namespace tessaly {

std::vector<InstructionSet> SupportedInstructionSets() {
  std::vector<InstructionSet> sets{InstructionSet::kScalar};
#if defined(TESSALY_X86_KERNELS)
  // Also checks that the operating system saves the wide registers.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) sets.push_back(InstructionSet::kSse2);
  if (__builtin_cpu_supports("avx2")) sets.push_back(InstructionSet::kAvx2);
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vl")) {
    sets.push_back(InstructionSet::kAvx512);
  }
#endif
  return sets;
}

InstructionSet DetectInstructionSet() {
  return SupportedInstructionSets().back();
}

const char* InstructionSetName(InstructionSet set) {
  switch (set) {
    case InstructionSet::kScalar:
      return "scalar";
    case InstructionSet::kSse2:
      return "sse2";
    case InstructionSet::kAvx2:
      return "avx2";
    case InstructionSet::kAvx512:
      return "avx512";
  }
  return "unknown";
}

}  // namespace tessaly
