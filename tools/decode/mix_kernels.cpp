// SPDX-License-Identifier: MIT
#include "tools/decode/mix_kernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TESSALY_MIX_AVX2 1
#endif

namespace tessaly::cut {
namespace {

// The loop bodies, written once and inlined into each variant, which the
// compiler then vectorises for that variant's instruction set.
[[gnu::always_inline]] inline void AddScaledLoop(const double* row, std::size_t count,
                                                 StereoGains gains, double* left, double* right) {
  for (std::size_t i = 0; i < count; ++i) {
    left[i] += gains.left * row[i];
    right[i] += gains.right * row[i];
  }
}

[[gnu::always_inline]] inline void AddScaledFloatsLoop(const float* row, std::size_t count,
                                                       StereoGains gains, double* left,
                                                       double* right) {
  for (std::size_t i = 0; i < count; ++i) {
    const double sample = static_cast<double>(row[i]) * 32768.0;
    left[i] += gains.left * sample;
    right[i] += gains.right * sample;
  }
}

// Adding and taking away 1.5 * 2^52 rounds a double of magnitude below 2^51
// to an integer, ties to even, as nearbyint does in the default rounding
// mode. Beyond 2^51 the result is off but on the same side of the 16-bit
// range, which is all the clipping needs; infinities stay infinite.
constexpr double kRoundingShift = 6755399441055744.0;

// Branch-free, so that the loop vectorises.
[[gnu::always_inline]] inline std::int16_t RoundAndClip(double value, std::int64_t& clipped) {
  double rounded = (value + kRoundingShift) - kRoundingShift;
  const bool high = rounded > 32767.0;
  const bool low = rounded < -32768.0;
  clipped += static_cast<std::int64_t>(high) + static_cast<std::int64_t>(low);
  rounded = high ? 32767.0 : rounded;
  rounded = low ? -32768.0 : rounded;
  rounded = value != value ? 0.0 : rounded;  // NaN has no level
  return static_cast<std::int16_t>(static_cast<std::int32_t>(rounded));
}

[[gnu::always_inline]] inline std::int64_t RoundClipInterleaveLoop(const double* left,
                                                                   const double* right,
                                                                   std::size_t count,
                                                                   std::int16_t* out) {
  std::int64_t clipped = 0;
  for (std::size_t i = 0; i < count; ++i) {
    out[2 * i] = RoundAndClip(left[i], clipped);
    out[2 * i + 1] = RoundAndClip(right[i], clipped);
  }
  return clipped;
}

void AddScaledBaseline(const double* row, std::size_t count, StereoGains gains, double* left,
                       double* right) {
  AddScaledLoop(row, count, gains, left, right);
}

void AddScaledFloatsBaseline(const float* row, std::size_t count, StereoGains gains, double* left,
                             double* right) {
  AddScaledFloatsLoop(row, count, gains, left, right);
}

std::int64_t RoundClipInterleaveBaseline(const double* left, const double* right, std::size_t count,
                                         std::int16_t* out) {
  return RoundClipInterleaveLoop(left, right, count, out);
}

#if defined(TESSALY_MIX_AVX2)
__attribute__((target("avx2"))) void AddScaledAvx2(const double* row, std::size_t count,
                                                   StereoGains gains, double* left, double* right) {
  AddScaledLoop(row, count, gains, left, right);
}

__attribute__((target("avx2"))) void AddScaledFloatsAvx2(const float* row, std::size_t count,
                                                         StereoGains gains, double* left,
                                                         double* right) {
  AddScaledFloatsLoop(row, count, gains, left, right);
}

__attribute__((target("avx2"))) std::int64_t RoundClipInterleaveAvx2(const double* left,
                                                                     const double* right,
                                                                     std::size_t count,
                                                                     std::int16_t* out) {
  return RoundClipInterleaveLoop(left, right, count, out);
}
#endif

}  // namespace

std::vector<MixVariant> SupportedMixVariants() {
  std::vector<MixVariant> variants = {MixVariant::kBaseline};
#if defined(TESSALY_MIX_AVX2)
  if (__builtin_cpu_supports("avx2")) variants.push_back(MixVariant::kAvx2);
#endif
  return variants;
}

MixKernels MixKernelsFor(MixVariant variant) {
#if defined(TESSALY_MIX_AVX2)
  if (variant == MixVariant::kAvx2)
    return {AddScaledAvx2, AddScaledFloatsAvx2, RoundClipInterleaveAvx2};
#else
  (void)variant;
#endif
  return {AddScaledBaseline, AddScaledFloatsBaseline, RoundClipInterleaveBaseline};
}

}  // namespace tessaly::cut
