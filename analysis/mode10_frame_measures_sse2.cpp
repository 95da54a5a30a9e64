// SPDX-License-Identifier: MIT
// Mode-10 frame measures with the baseline x86-64 vector unit. The samples are
// taken from the stereo input and the integer work and the weighted terms are
// computed eight lanes wide; the level sums
// still add the terms one by one in index order, so every result is the one
// of the scalar code. Doing both in one loop lets the vector work of the next
// lanes run while the additions of the last ones wait on each other.
#include "analysis/mode10_frame_measures.h"

#if defined(TESSALY_X86_KERNELS)

#include <emmintrin.h>

namespace tessaly {
namespace {

// (x * w) >> 10 for eight lanes, kept as 16 bits: bits 10..25 of the 32-bit
// product, taken from its high and low halves.
inline __m128i Window8(__m128i x, __m128i w) {
  const __m128i low = _mm_mullo_epi16(x, w);
  const __m128i high = _mm_mulhi_epi16(x, w);
  return _mm_or_si128(_mm_slli_epi16(high, 6), _mm_srli_epi16(low, 10));
}

// |x| of windowed samples, which never reach -32768.
inline __m128i Abs8(__m128i x) {
  return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

// Adds four signed 32-bit lanes to two 64-bit lanes.
inline __m128i AddSigned(__m128i accumulator, __m128i lanes) {
  const __m128i sign = _mm_srai_epi32(lanes, 31);
  accumulator = _mm_add_epi64(accumulator, _mm_unpacklo_epi32(lanes, sign));
  return _mm_add_epi64(accumulator, _mm_unpackhi_epi32(lanes, sign));
}

inline std::int64_t SumLanes(__m128i accumulator) {
  alignas(16) std::int64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), accumulator);
  return lanes[0] + lanes[1];
}

}  // namespace

// The magnitudes of each sample are stored as a quad (|l'|, |r'|, |d'|, 0) of
// 16-bit values; then left and right run as the two lanes of one packed chain
// and the difference as a chain of its own, each adding its terms in index
// order.
void AddMode10SamplesSse2(DecimatedStereo samples, std::int32_t first, std::int32_t count,
                          const AnalysisWindow& window, Mode10FrameSums& sums) {
  const std::int16_t* fixed = window.Fixed16().data() + first;
  const double* weights = window.RepeatedWeights().data();
  constexpr std::int32_t kRepeats = AnalysisWindow::kWeightRepeats;

  const __m128i zero = _mm_setzero_si128();
  __m128i product = zero;
  __m128i magnitudeProduct = zero;
  __m128d sumLeftRight = _mm_set_pd(sums.LevelRight(), sums.LevelLeft());
  __m128d sumDiff = _mm_set_pd(0.0, sums.LevelDiff());
  alignas(16) std::uint16_t quads[8 * 4];

  std::int32_t i = 0;
  for (; i + 8 <= count && samples.HasWithPartners(i, 8); i += 8) {
    const DecimatedBlock8 block = DecimateBlock8(samples.FrameOf(i));
    const __m128i l = block.left;
    const __m128i r = block.right;
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fixed + i));
    const __m128i wl = Window8(l, w);
    const __m128i wr = Window8(r, w);
    const __m128i wd = Window8(_mm_sub_epi16(l, r), w);
    // Pairwise sums of two products stay below 2^31 in magnitude, since
    // |x'| <= 32736.
    product = AddSigned(product, _mm_madd_epi16(wl, wr));
    const __m128i al = Abs8(wl);
    const __m128i ar = Abs8(wr);
    const __m128i ad = Abs8(wd);
    magnitudeProduct = AddSigned(magnitudeProduct, _mm_madd_epi16(al, ar));
    const __m128i leftRightLow = _mm_unpacklo_epi16(al, ar);
    const __m128i leftRightHigh = _mm_unpackhi_epi16(al, ar);
    const __m128i diffLow = _mm_unpacklo_epi16(ad, zero);
    const __m128i diffHigh = _mm_unpackhi_epi16(ad, zero);
    auto* out = reinterpret_cast<__m128i*>(quads);
    _mm_store_si128(out + 0, _mm_unpacklo_epi32(leftRightLow, diffLow));
    _mm_store_si128(out + 1, _mm_unpackhi_epi32(leftRightLow, diffLow));
    _mm_store_si128(out + 2, _mm_unpacklo_epi32(leftRightHigh, diffHigh));
    _mm_store_si128(out + 3, _mm_unpackhi_epi32(leftRightHigh, diffHigh));
    for (std::int32_t k = 0; k < 8; ++k) {
      const __m128i q = _mm_unpacklo_epi16(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(quads + 4 * k)), zero);
      const __m128d weight = _mm_loadu_pd(weights + kRepeats * (first + i + k));
      sumLeftRight = _mm_add_pd(sumLeftRight, _mm_mul_pd(_mm_cvtepi32_pd(q), weight));
      sumDiff = _mm_add_pd(sumDiff, _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(q, 8)), weight));
    }
  }
  alignas(16) double leftRight[2];
  alignas(16) double diff[2];
  _mm_store_pd(leftRight, sumLeftRight);
  _mm_store_pd(diff, sumDiff);
  sums.SetLevels(leftRight[0], leftRight[1], diff[0]);
  sums.AddProducts(SumLanes(product), SumLanes(magnitudeProduct));
  for (; i < count; ++i) sums.AddSample(samples.Left(i), samples.Right(i), first + i, window);
}

}  // namespace tessaly

#endif
