// Sums of the squared samples of each channel of interleaved 16-bit stereo,
// exact (integers), in plain C++ and in vector code for x86-64: every kernel
// gives the same sums, so the fastest one the processor runs is taken.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/instruction_set.h"

namespace tessaly::verification {

struct StereoSquares {
  std::int64_t left = 0;
  std::int64_t right = 0;
};

// Sums over `frames` stereo frames (2 * frames samples); when `copy` is not
// null, also copies the frames there on the same pass, while they are in
// registers (the two ranges must not overlap).
using StereoSquareSum = StereoSquares (*)(const std::int16_t* interleaved, std::int16_t* copy,
                                          std::size_t frames);

// The kernel of an instruction set; the plain one for an instruction set
// this processor does not run (the sums are the same).
StereoSquareSum StereoSquareSumOf(InstructionSet set);

// The fastest kernel this processor runs.
StereoSquareSum FastestStereoSquareSum();

}  // namespace tessaly::verification
