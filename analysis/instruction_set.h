// SPDX-License-Identifier: MIT
// The vector instruction sets the frame kernels are written for, and which of
// them this processor runs. Every variant gives the same bits; the analyzer
// picks the fastest one the processor has when it is constructed, so the
// library itself needs nothing beyond baseline x86-64 (or no x86 at all).
#pragma once

#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Kernels for SSE2 (the x86-64 baseline), AVX2 and AVX-512 are compiled in,
// the AVX2 and AVX-512 ones per function for that instruction set, whatever
// the target of the build.
#define TESSALY_X86_KERNELS 1
#endif

namespace tessaly {

enum class InstructionSet {
  kScalar,  // plain C++, any processor
  kSse2,
  kAvx2,
  kAvx512,  // AVX-512 F, BW, DQ and VL; the processor also has AVX2
};

// Whether a processor with `set` runs code written for `needed`: every set
// here includes the ones listed before it.
constexpr bool Includes(InstructionSet set, InstructionSet needed) {
  return set >= needed;
}

// The fastest instruction set with kernels that this processor supports.
InstructionSet DetectInstructionSet();

// Every instruction set with kernels that this processor supports, scalar first.
std::vector<InstructionSet> SupportedInstructionSets();

const char* InstructionSetName(InstructionSet set);

}  // namespace tessaly
