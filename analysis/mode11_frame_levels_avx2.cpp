// SPDX-License-Identifier: MIT
// Mode-11 frame levels with AVX2. The mean removal and the windowing run
// sixteen samples wide and the weighted terms four wide; the terms of each
// sample are then gathered into one register (left, right), so that one
// packed addition per sample advances both sums, each in index order. Two
// frames run side by side in four lanes when the caller has two, so that
// their chains overlap.
#include "analysis/avx2_lanes.h"
#include "analysis/mode11_frame_levels.h"

#if defined(TESSALY_X86_KERNELS)

#include <cstdlib>

namespace tessaly {
namespace {

using namespace avx2;

constexpr std::int32_t kBlock = 16;

TESSALY_AVX2 std::int32_t TruncatedMean(const std::int16_t* samples, std::int32_t n) {
  const __m256i ones = _mm256_set1_epi16(1);
  __m256i sums = _mm256_setzero_si256();
  std::int32_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
    sums = _mm256_add_epi32(sums, _mm256_madd_epi16(x, ones));
  }
  std::int32_t sum = SumLanes32(sums);
  for (; i < n; ++i) sum += samples[i];
  return sum / n;  // truncates toward zero
}

// The windowed magnitudes of sixteen samples of a channel whose mean is `mean`.
TESSALY_AVX2 inline __m256i Magnitudes(const std::int16_t* samples, __m256i mean,
                                       const WindowFactors& w) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples));
  return _mm256_abs_epi16(Window16(_mm256_sub_epi16(x, mean), w));
}

TESSALY_AVX2 inline std::uint16_t Magnitude(std::int16_t sample, std::int32_t mean,
                                            std::int16_t fixed) {
  const auto centred = static_cast<std::int16_t>(std::int32_t{sample} - mean);
  const auto windowed = static_cast<std::int16_t>((std::int32_t{centred} * fixed) >> 10);
  return static_cast<std::uint16_t>(std::abs(std::int32_t{windowed}));
}

struct Means {
  std::int32_t left;
  std::int32_t right;
};

TESSALY_AVX2 inline Means FrameMeans(const std::int16_t* left, const std::int16_t* right,
                                     std::int32_t n) {
  return {TruncatedMean(left, n), TruncatedMean(right, n)};
}

// One frame: left and right in the two lanes of one chain.
TESSALY_AVX2 Mode11FrameLevels MeasureOne(const std::int16_t* left, const std::int16_t* right,
                                          const AnalysisWindow& window) {
  const std::int32_t n = window.Length();
  const std::int16_t* fixed = window.Fixed16().data();
  const double* weights = window.Weights().data();
  const Means means = FrameMeans(left, right, n);
  const __m256i meanLeft = _mm256_set1_epi16(static_cast<std::int16_t>(means.left));
  const __m256i meanRight = _mm256_set1_epi16(static_cast<std::int16_t>(means.right));

  alignas(32) std::uint16_t leftMagnitudes[kBlock];
  alignas(32) std::uint16_t rightMagnitudes[kBlock];
  __m128d sums = _mm_setzero_pd();
  std::int32_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    const WindowFactors w = FactorsOf(fixed + i);
    StoreMagnitudes(leftMagnitudes, Magnitudes(left + i, meanLeft, w));
    StoreMagnitudes(rightMagnitudes, Magnitudes(right + i, meanRight, w));
    for (std::int32_t at = 0; at < kBlock; at += 4) {
      const __m256d l = Terms4(leftMagnitudes + at, weights + i + at);
      const __m256d r = Terms4(rightMagnitudes + at, weights + i + at);
      const __m256d even = _mm256_unpacklo_pd(l, r);  // samples 0 | 2
      const __m256d odd = _mm256_unpackhi_pd(l, r);   // samples 1 | 3
      sums = _mm_add_pd(sums, _mm256_castpd256_pd128(even));
      sums = _mm_add_pd(sums, _mm256_castpd256_pd128(odd));
      sums = _mm_add_pd(sums, _mm256_extractf128_pd(even, 1));
      sums = _mm_add_pd(sums, _mm256_extractf128_pd(odd, 1));
    }
  }
  for (; i < n; ++i) {
    const double w = weights[i];
    const __m128d terms = _mm_set_pd(Magnitude(right[i], means.right, fixed[i]) * w,
                                     Magnitude(left[i], means.left, fixed[i]) * w);
    sums = _mm_add_pd(sums, terms);
  }
  alignas(16) double levels[2];
  _mm_store_pd(levels, sums);
  const double divisor = static_cast<double>(n);
  return {levels[0] / divisor, levels[1] / divisor};
}

// Two frames, a and b: lanes (left a, right a, left b, right b).
TESSALY_AVX2 void MeasureTwo(const std::int16_t* left, const std::int16_t* right,
                             const AnalysisWindow& window, Mode11FrameLevels* levels) {
  const std::int32_t n = window.Length();
  const std::int16_t* fixed = window.Fixed16().data();
  const double* weights = window.Weights().data();
  const std::int16_t* leftB = left + n;
  const std::int16_t* rightB = right + n;
  const Means a = FrameMeans(left, right, n);
  const Means b = FrameMeans(leftB, rightB, n);
  const __m256i meanLeftA = _mm256_set1_epi16(static_cast<std::int16_t>(a.left));
  const __m256i meanRightA = _mm256_set1_epi16(static_cast<std::int16_t>(a.right));
  const __m256i meanLeftB = _mm256_set1_epi16(static_cast<std::int16_t>(b.left));
  const __m256i meanRightB = _mm256_set1_epi16(static_cast<std::int16_t>(b.right));

  alignas(32) std::uint16_t magnitudes[4][kBlock];  // left a, right a, left b, right b
  __m256d sums = _mm256_setzero_pd();
  std::int32_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    const WindowFactors w = FactorsOf(fixed + i);
    StoreMagnitudes(magnitudes[0], Magnitudes(left + i, meanLeftA, w));
    StoreMagnitudes(magnitudes[1], Magnitudes(right + i, meanRightA, w));
    StoreMagnitudes(magnitudes[2], Magnitudes(leftB + i, meanLeftB, w));
    StoreMagnitudes(magnitudes[3], Magnitudes(rightB + i, meanRightB, w));
    for (std::int32_t at = 0; at < kBlock; at += 4) {
      const double* w4 = weights + i + at;
      const __m256d la = Terms4(magnitudes[0] + at, w4);
      const __m256d ra = Terms4(magnitudes[1] + at, w4);
      const __m256d lb = Terms4(magnitudes[2] + at, w4);
      const __m256d rb = Terms4(magnitudes[3] + at, w4);
      const __m256d evenA = _mm256_unpacklo_pd(la, ra);  // samples 0 | 2
      const __m256d oddA = _mm256_unpackhi_pd(la, ra);   // samples 1 | 3
      const __m256d evenB = _mm256_unpacklo_pd(lb, rb);
      const __m256d oddB = _mm256_unpackhi_pd(lb, rb);
      sums = _mm256_add_pd(sums, _mm256_permute2f128_pd(evenA, evenB, 0x20));
      sums = _mm256_add_pd(sums, _mm256_permute2f128_pd(oddA, oddB, 0x20));
      sums = _mm256_add_pd(sums, _mm256_permute2f128_pd(evenA, evenB, 0x31));
      sums = _mm256_add_pd(sums, _mm256_permute2f128_pd(oddA, oddB, 0x31));
    }
  }
  for (; i < n; ++i) {
    const double w = weights[i];
    const __m256d terms = _mm256_set_pd(
        Magnitude(rightB[i], b.right, fixed[i]) * w, Magnitude(leftB[i], b.left, fixed[i]) * w,
        Magnitude(right[i], a.right, fixed[i]) * w, Magnitude(left[i], a.left, fixed[i]) * w);
    sums = _mm256_add_pd(sums, terms);
  }
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, sums);
  const double divisor = static_cast<double>(n);
  levels[0] = {lanes[0] / divisor, lanes[1] / divisor};
  levels[1] = {lanes[2] / divisor, lanes[3] / divisor};
}

}  // namespace

TESSALY_AVX2 void MeasureMode11FramesAvx2(const std::int16_t* left, const std::int16_t* right,
                                          std::int32_t frames, const AnalysisWindow& window,
                                          Mode11FrameLevels* levels) {
  const std::int64_t n = window.Length();
  std::int32_t j = 0;
  for (; j + 2 <= frames; j += 2) MeasureTwo(left + j * n, right + j * n, window, levels + j);
  if (j < frames) levels[j] = MeasureOne(left + j * n, right + j * n, window);
}

}  // namespace tessaly

#endif
