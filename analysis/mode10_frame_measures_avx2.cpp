// Mode-10 frame measures with AVX2. The integer work runs sixteen samples
// wide and the weighted terms four wide; the terms of each sample are then
// gathered into one register (left, right, difference, difference again), so
// that one packed addition per sample advances the three level sums, each in
// index order. Two frames run side by side when the caller has two, so that
// their chains overlap.
#include "analysis/avx2_lanes.h"
#include "analysis/mode10_frame_measures.h"

#if defined(TESSALY_X86_KERNELS)

#include <cstdlib>

namespace tessaly {
namespace {

using namespace avx2;

constexpr std::int32_t kBlock = 16;

TESSALY_AVX2 inline std::int32_t WindowSample(std::int16_t x, std::int16_t fixed) {
  return static_cast<std::int16_t>((std::int32_t{x} * fixed) >> 10);
}

struct FrameSums {
  __m256i product;
  __m256i magnitudeProduct;
  std::int64_t tailProduct;
  std::int64_t tailMagnitudeProduct;
  __m256d levels;  // left, right, difference, difference
};

struct alignas(32) BlockMagnitudes {
  std::uint16_t left[kBlock];
  std::uint16_t right[kBlock];
  std::uint16_t diff[kBlock];
};

// The integer work of sixteen samples of one frame.
TESSALY_AVX2 inline void Block(const std::int16_t* left, const std::int16_t* right,
                               const std::int16_t* fixed, FrameSums& sums,
                               BlockMagnitudes& magnitudes) {
  const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left));
  const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right));
  const WindowFactors w = FactorsOf(fixed);
  const __m256i wl = Window16(l, w);
  const __m256i wr = Window16(r, w);
  const __m256i wd = Window16(_mm256_sub_epi16(l, r), w);
  // Pairwise sums of two products stay below 2^31 in magnitude, since
  // |x'| <= 32736.
  sums.product = AddSigned64(sums.product, _mm256_madd_epi16(wl, wr));
  const __m256i al = _mm256_abs_epi16(wl);
  const __m256i ar = _mm256_abs_epi16(wr);
  sums.magnitudeProduct = AddSigned64(sums.magnitudeProduct, _mm256_madd_epi16(al, ar));
  StoreMagnitudes(magnitudes.left, al);
  StoreMagnitudes(magnitudes.right, ar);
  StoreMagnitudes(magnitudes.diff, _mm256_abs_epi16(wd));
}

// Four samples' terms added to a frame's level sums, sample by sample.
TESSALY_AVX2 inline __m256d AddFour(__m256d levels, const BlockMagnitudes& magnitudes,
                                    std::int32_t at, const double* weights) {
  const __m256d l = Terms4(magnitudes.left + at, weights);
  const __m256d r = Terms4(magnitudes.right + at, weights);
  const __m256d d = Terms4(magnitudes.diff + at, weights);
  const __m256d leftRightEven = _mm256_unpacklo_pd(l, r);  // samples 0 | 2
  const __m256d leftRightOdd = _mm256_unpackhi_pd(l, r);   // samples 1 | 3
  const __m256d diffEven = _mm256_unpacklo_pd(d, d);
  const __m256d diffOdd = _mm256_unpackhi_pd(d, d);
  levels = _mm256_add_pd(levels, _mm256_permute2f128_pd(leftRightEven, diffEven, 0x20));
  levels = _mm256_add_pd(levels, _mm256_permute2f128_pd(leftRightOdd, diffOdd, 0x20));
  levels = _mm256_add_pd(levels, _mm256_permute2f128_pd(leftRightEven, diffEven, 0x31));
  return _mm256_add_pd(levels, _mm256_permute2f128_pd(leftRightOdd, diffOdd, 0x31));
}

// The samples after the last whole block, one by one.
TESSALY_AVX2 inline void Tail(const std::int16_t* left, const std::int16_t* right,
                              const std::int16_t* fixed, const double* weights, std::int32_t count,
                              FrameSums& sums) {
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t l = WindowSample(left[k], fixed[k]);
    const std::int32_t r = WindowSample(right[k], fixed[k]);
    const std::int32_t d =
        WindowSample(static_cast<std::int16_t>(static_cast<std::uint16_t>(left[k]) -
                                               static_cast<std::uint16_t>(right[k])),
                     fixed[k]);
    sums.tailProduct += l * r;
    sums.tailMagnitudeProduct += std::abs(l) * std::abs(r);
    const double termDiff = static_cast<double>(std::abs(d)) * weights[k];
    sums.levels =
        _mm256_add_pd(sums.levels, _mm256_set_pd(termDiff, termDiff,
                                                 static_cast<double>(std::abs(r)) * weights[k],
                                                 static_cast<double>(std::abs(l)) * weights[k]));
  }
}

TESSALY_AVX2 inline Mode10FrameMeasures Finish(const FrameSums& sums, std::int32_t n) {
  const std::int64_t product = SumLanes64(sums.product) + sums.tailProduct;
  const std::int64_t magnitudeProduct =
      SumLanes64(sums.magnitudeProduct) + sums.tailMagnitudeProduct;
  alignas(32) double levels[4];
  _mm256_store_pd(levels, sums.levels);
  const double inverseFrameLength = 1.0 / n;
  Mode10FrameMeasures measures;
  measures.correlation = magnitudeProduct == 0
                             ? 0.0
                             : static_cast<double>(product) / static_cast<double>(magnitudeProduct);
  measures.levelLeft = levels[0] * inverseFrameLength;
  measures.levelRight = levels[1] * inverseFrameLength;
  measures.levelDiff = levels[2] * inverseFrameLength;
  return measures;
}

TESSALY_AVX2 inline FrameSums ZeroSums() {
  return {_mm256_setzero_si256(), _mm256_setzero_si256(), 0, 0, _mm256_setzero_pd()};
}

// One frame.
TESSALY_AVX2 Mode10FrameMeasures MeasureOne(const std::int16_t* left, const std::int16_t* right,
                                            const AnalysisWindow& window) {
  const std::int32_t n = window.Length();
  const std::int16_t* fixed = window.Fixed16().data();
  const double* weights = window.Weights().data();
  FrameSums sums = ZeroSums();
  __m256d levels = _mm256_setzero_pd();
  BlockMagnitudes magnitudes;
  std::int32_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    Block(left + i, right + i, fixed + i, sums, magnitudes);
    for (std::int32_t at = 0; at < kBlock; at += 4) {
      levels = AddFour(levels, magnitudes, at, weights + i + at);
    }
  }
  sums.levels = levels;
  Tail(left + i, right + i, fixed + i, weights + i, n - i, sums);
  return Finish(sums, n);
}

// Two frames, a and b, their chains interleaved.
TESSALY_AVX2 void MeasureTwo(const std::int16_t* left, const std::int16_t* right,
                             const AnalysisWindow& window, Mode10FrameMeasures* measures) {
  const std::int32_t n = window.Length();
  const std::int16_t* fixed = window.Fixed16().data();
  const double* weights = window.Weights().data();
  const std::int16_t* leftB = left + n;
  const std::int16_t* rightB = right + n;
  FrameSums sumsA = ZeroSums();
  FrameSums sumsB = ZeroSums();
  __m256d levelsA = _mm256_setzero_pd();
  __m256d levelsB = _mm256_setzero_pd();
  BlockMagnitudes magnitudesA;
  BlockMagnitudes magnitudesB;
  std::int32_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    Block(left + i, right + i, fixed + i, sumsA, magnitudesA);
    Block(leftB + i, rightB + i, fixed + i, sumsB, magnitudesB);
    for (std::int32_t at = 0; at < kBlock; at += 4) {
      levelsA = AddFour(levelsA, magnitudesA, at, weights + i + at);
      levelsB = AddFour(levelsB, magnitudesB, at, weights + i + at);
    }
  }
  sumsA.levels = levelsA;
  sumsB.levels = levelsB;
  Tail(left + i, right + i, fixed + i, weights + i, n - i, sumsA);
  Tail(leftB + i, rightB + i, fixed + i, weights + i, n - i, sumsB);
  measures[0] = Finish(sumsA, n);
  measures[1] = Finish(sumsB, n);
}

}  // namespace

TESSALY_AVX2 void MeasureMode10FramesAvx2(const std::int16_t* left, const std::int16_t* right,
                                          std::int32_t frames, const AnalysisWindow& window,
                                          Mode10FrameMeasures* measures) {
  const std::int64_t n = window.Length();
  std::int32_t j = 0;
  for (; j + 2 <= frames; j += 2) MeasureTwo(left + j * n, right + j * n, window, measures + j);
  if (j < frames) measures[j] = MeasureOne(left + j * n, right + j * n, window);
}

}  // namespace tessaly

#endif
