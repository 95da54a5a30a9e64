#include "analysis/mode10_frame_measures.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly {
namespace {

// The 16-bit difference of two samples, wrapping rather than saturating.
inline std::int16_t WrappedDifference(std::int16_t left, std::int16_t right) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint16_t>(left) -
                                                              static_cast<std::uint16_t>(right)));
}

inline std::int32_t WindowSample(std::int16_t x, std::int16_t fixed) {
  return static_cast<std::int16_t>((std::int32_t{x} * fixed) >> 10);
}

struct Sums {
  std::int64_t product = 0;
  std::int64_t magnitudeProduct = 0;
  double left = 0.0;
  double right = 0.0;
  double diff = 0.0;
};

void AddSample(Sums& sums, std::int16_t left, std::int16_t right, std::int16_t fixed,
               double weight) {
  const std::int32_t l = WindowSample(left, fixed);
  const std::int32_t r = WindowSample(right, fixed);
  const std::int32_t d = WindowSample(WrappedDifference(left, right), fixed);
  sums.product += l * r;
  sums.magnitudeProduct += std::abs(l) * std::abs(r);
  sums.left += static_cast<double>(std::abs(l)) * weight;
  sums.right += static_cast<double>(std::abs(r)) * weight;
  sums.diff += static_cast<double>(std::abs(d)) * weight;
}

#if defined(__SSE2__)
// Eight samples at a time with the baseline x86-64 vector unit. The integer
// work and the weighted terms are computed eight lanes wide; the level sums
// still add the terms one by one in index order, so every result is the one
// of the scalar code. Doing both in one loop lets the vector work of the next
// lanes run while the additions of the last ones wait on each other.

// (x * w) >> 10 for eight lanes: the full 32-bit products from their low and
// high halves, shifted, and packed back (the results always fit 16 bits).
inline __m128i Window8(__m128i x, __m128i w) {
  const __m128i low = _mm_mullo_epi16(x, w);
  const __m128i high = _mm_mulhi_epi16(x, w);
  const __m128i first = _mm_srai_epi32(_mm_unpacklo_epi16(low, high), 10);
  const __m128i second = _mm_srai_epi32(_mm_unpackhi_epi16(low, high), 10);
  return _mm_packs_epi32(first, second);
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

// |x'| * weight for eight non-negative lanes.
inline void Weighted8(__m128i magnitudes, const double* weights, double* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_unpacklo_epi16(magnitudes, zero);
  const __m128i high = _mm_unpackhi_epi16(magnitudes, zero);
  _mm_store_pd(out + 0, _mm_mul_pd(_mm_cvtepi32_pd(low), _mm_loadu_pd(weights + 0)));
  _mm_store_pd(out + 2,
               _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(low, 8)), _mm_loadu_pd(weights + 2)));
  _mm_store_pd(out + 4, _mm_mul_pd(_mm_cvtepi32_pd(high), _mm_loadu_pd(weights + 4)));
  _mm_store_pd(out + 6,
               _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(high, 8)), _mm_loadu_pd(weights + 6)));
}

std::int64_t SumLanes(__m128i accumulator) {
  alignas(16) std::int64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), accumulator);
  return lanes[0] + lanes[1];
}

std::int32_t AddVectorised(Sums& sums, const std::int16_t* left, const std::int16_t* right,
                           const std::int16_t* fixed, const double* weights, std::int32_t n) {
  __m128i product = _mm_setzero_si128();
  __m128i magnitudeProduct = _mm_setzero_si128();
  alignas(16) double termsLeft[8];
  alignas(16) double termsRight[8];
  alignas(16) double termsDiff[8];
  std::int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fixed + i));
    const __m128i wl = Window8(l, w);
    const __m128i wr = Window8(r, w);
    const __m128i wd = Window8(_mm_sub_epi16(l, r), w);
    // Pairwise sums of two products stay below 2^31 in magnitude, since
    // |x'| <= 32736.
    product = AddSigned(product, _mm_madd_epi16(wl, wr));
    const __m128i al = Abs8(wl);
    const __m128i ar = Abs8(wr);
    magnitudeProduct = AddSigned(magnitudeProduct, _mm_madd_epi16(al, ar));
    Weighted8(al, weights + i, termsLeft);
    Weighted8(ar, weights + i, termsRight);
    Weighted8(Abs8(wd), weights + i, termsDiff);
    for (int k = 0; k < 8; ++k) {
      sums.left += termsLeft[k];
      sums.right += termsRight[k];
      sums.diff += termsDiff[k];
    }
  }
  sums.product += SumLanes(product);
  sums.magnitudeProduct += SumLanes(magnitudeProduct);
  return i;
}
#endif

}  // namespace

Mode10FrameMeasures MeasureMode10Frame(const std::int16_t* left, const std::int16_t* right,
                                       const std::int16_t* windowFixed16, const double* weights,
                                       std::int32_t n) {
  Sums sums;
  std::int32_t i = 0;
#if defined(__SSE2__)
  i = AddVectorised(sums, left, right, windowFixed16, weights, n);
#endif
  for (; i < n; ++i) AddSample(sums, left[i], right[i], windowFixed16[i], weights[i]);

  const double inverseFrameLength = 1.0 / n;
  Mode10FrameMeasures measures;
  measures.correlation =
      sums.magnitudeProduct == 0
          ? 0.0
          : static_cast<double>(sums.product) / static_cast<double>(sums.magnitudeProduct);
  measures.levelLeft = sums.left * inverseFrameLength;
  measures.levelRight = sums.right * inverseFrameLength;
  measures.levelDiff = sums.diff * inverseFrameLength;
  return measures;
}

}  // namespace tessaly
