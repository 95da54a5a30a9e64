// SPDX-License-Identifier: MIT
// The sums a 10 ms block of interleaved 16-bit stereo is described by, exact
// (integers), in plain C++ and in vector code for x86-64: every kernel gives
// the same sums, so the fastest one the processor runs is taken.
//
// Each frame is taken as mid m = (L >> 1) + (R >> 1) and side
// s = (R >> 1) - (L >> 1), both within 16 bits; the slope is the change of
// the mid from the frame before, (m >> 1) - (m' >> 1), a first-order
// high-pass whose power against the mid's says how bright the sound is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/instruction_set.h"

namespace tessaly::verification {

struct StereoMoments {
  std::int64_t mid = 0;  // sum of m
  std::int64_t side = 0;
  std::int64_t midSquares = 0;  // sum of m * m
  std::int64_t sideSquares = 0;
  std::int64_t slopeSquares = 0;  // sum of the squared slopes
  friend bool operator==(const StereoMoments&, const StereoMoments&) = default;
};

// The mid of one frame, as the slope of the next frame needs it.
inline std::int16_t MidOf(std::int16_t left, std::int16_t right) {
  return static_cast<std::int16_t>((left >> 1) + (right >> 1));
}

// Sums over `frames` stereo frames (2 * frames samples); `previousMid` is the
// mid of the frame before the first (0 at the start of a stream). When
// `copy` is not null, the frames are also copied there on the same pass
// (the two ranges must not overlap).
using StereoMomentSum = StereoMoments (*)(const std::int16_t* interleaved, std::int16_t* copy,
                                          std::size_t frames, std::int16_t previousMid);

// The kernel of an instruction set; the plain one for an instruction set
// without a kernel of its own or that this processor does not run.
StereoMomentSum StereoMomentSumOf(InstructionSet set);

// The fastest kernel this processor runs.
StereoMomentSum FastestStereoMomentSum();

}  // namespace tessaly::verification
