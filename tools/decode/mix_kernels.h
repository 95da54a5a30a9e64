// SPDX-License-Identifier: MIT
// The loops of the stereo downmix over one block of frames, compiled for the
// x86-64 baseline and, per function, for AVX2. Every variant gives the bits
// of the plain per-sample arithmetic: the loops only spread independent IEEE
// operations over vector lanes, nothing is fused or reordered, and rounding
// is done inline instead of by a call to nearbyint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/decode/stereo_gains.h"

namespace tessaly::cut {

enum class MixVariant {
  kBaseline,  // any x86-64 (or other) processor
  kAvx2,
};

// The variants this processor runs, the fastest last.
std::vector<MixVariant> SupportedMixVariants();

struct MixKernels {
  // left[i] += gains.left * row[i]; right[i] += gains.right * row[i].
  void (*addScaled)(const double* row, std::size_t count, StereoGains gains, double* left,
                    double* right);
  // The same for float samples, each first put on the 16-bit scale
  // (times 32768), as DecodedSamples reads them.
  void (*addScaledFloats)(const float* row, std::size_t count, StereoGains gains, double* left,
                          double* right);
  // Rounds (ties to even), clips to 16 bits and interleaves `count` frames of
  // sums into `out`; returns how many samples clipped. NaN gives 0.
  std::int64_t (*roundClipInterleave)(const double* left, const double* right, std::size_t count,
                                      std::int16_t* out);
};

MixKernels MixKernelsFor(MixVariant variant);

}  // namespace tessaly::cut
