// Mode-10 frame measures with AVX2. The integer work runs sixteen samples
// wide. The sixteen-bit magnitudes of each sample are then interleaved as
// (left, right, difference, difference) while still integers, so that one
// conversion, one product with the sample's weight and one packed addition per
// sample advance the three level sums, each in index order. Two frames run
// side by side when the caller has two, so that their chains overlap.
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

// The window-weighted magnitudes of sixteen samples of one frame, interleaved:
// quads[j] holds, as 16-bit (left, right, difference, difference) groups, the
// samples 2j and 2j + 1 in its low half and 2j + 8 and 2j + 9 in its high
// half.
struct BlockMagnitudes {
  __m256i quads[4];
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
  const __m256i ad = _mm256_abs_epi16(wd);
  const __m256i leftRightLow = _mm256_unpacklo_epi16(al, ar);
  const __m256i leftRightHigh = _mm256_unpackhi_epi16(al, ar);
  const __m256i diffLow = _mm256_unpacklo_epi16(ad, ad);
  const __m256i diffHigh = _mm256_unpackhi_epi16(ad, ad);
  magnitudes.quads[0] = _mm256_unpacklo_epi32(leftRightLow, diffLow);
  magnitudes.quads[1] = _mm256_unpackhi_epi32(leftRightLow, diffLow);
  magnitudes.quads[2] = _mm256_unpacklo_epi32(leftRightHigh, diffHigh);
  magnitudes.quads[3] = _mm256_unpackhi_epi32(leftRightHigh, diffHigh);
}

// The magnitudes of sample 2j + p (and of 2j + p + 8) as 32-bit lanes: the
// first in the low half, the second in the high half.
TESSALY_AVX2 inline __m256i Widened(const BlockMagnitudes& magnitudes, std::int32_t j,
                                    std::int32_t p) {
  const __m256i zero = _mm256_setzero_si256();
  return p == 0 ? _mm256_unpacklo_epi16(magnitudes.quads[j], zero)
                : _mm256_unpackhi_epi16(magnitudes.quads[j], zero);
}

// One sample's terms, (left, right, difference, difference) as 32-bit lanes,
// added to the level sums.
TESSALY_AVX2 inline __m256d AddSample(__m256d levels, __m128i magnitudes,
                                      const double* repeatedWeight) {
  return _mm256_add_pd(
      levels, _mm256_mul_pd(_mm256_cvtepi32_pd(magnitudes), _mm256_loadu_pd(repeatedWeight)));
}

// Samples 8h .. 8h + 7 of a block (h = 0 or 1) added to the level sums, in
// index order; `repeatedWeights` holds each weight of the block four times.
TESSALY_AVX2 inline __m256d AddEight(__m256d levels, const BlockMagnitudes& magnitudes,
                                     std::int32_t h, const double* repeatedWeights) {
  for (std::int32_t t = 0; t < 8; ++t) {
    const __m256i wide = Widened(magnitudes, t / 2, t % 2);
    const __m128i sample =
        h == 0 ? _mm256_castsi256_si128(wide) : _mm256_extracti128_si256(wide, 1);
    levels =
        AddSample(levels, sample, repeatedWeights + AnalysisWindow::kWeightRepeats * (8 * h + t));
  }
  return levels;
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
  const double* repeated = window.RepeatedWeights().data();
  FrameSums sums = ZeroSums();
  __m256d levels = _mm256_setzero_pd();
  BlockMagnitudes magnitudes;
  std::int32_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    Block(left + i, right + i, fixed + i, sums, magnitudes);
    levels = AddEight(levels, magnitudes, 0, repeated + AnalysisWindow::kWeightRepeats * i);
    levels = AddEight(levels, magnitudes, 1, repeated + AnalysisWindow::kWeightRepeats * i);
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
  const double* repeated = window.RepeatedWeights().data();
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
    // One frame's block after the other keeps the registers for one frame's
    // magnitudes; the two chains still overlap in the processor.
    const double* blockWeights = repeated + AnalysisWindow::kWeightRepeats * i;
    Block(left + i, right + i, fixed + i, sumsA, magnitudesA);
    levelsA = AddEight(levelsA, magnitudesA, 0, blockWeights);
    levelsA = AddEight(levelsA, magnitudesA, 1, blockWeights);
    Block(leftB + i, rightB + i, fixed + i, sumsB, magnitudesB);
    levelsB = AddEight(levelsB, magnitudesB, 0, blockWeights);
    levelsB = AddEight(levelsB, magnitudesB, 1, blockWeights);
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
