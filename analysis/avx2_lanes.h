// SPDX-License-Identifier: MIT
// Small AVX2 building blocks shared by the AVX2 frame kernels. Each function
// is compiled for AVX2 on its own (the rest of the library stays baseline
// x86-64), so only code that has checked the processor may call them.
#pragma once

#include "analysis/instruction_set.h"

#if defined(TESSALY_X86_KERNELS)

#include <immintrin.h>

#include <cstdint>

#define TESSALY_AVX2 __attribute__((target("avx2")))

namespace tessaly::avx2 {

// (x * w) >> 10 for sixteen lanes, kept as 16 bits. `w64` holds w << 6 as
// 16-bit lanes (w <= 1023) and `wideMask` all ones where w >= 512: then the
// high half of x * (w << 6), read as signed, is floor(x * w / 1024) - x in
// those lanes (w << 6 wrapped to w * 64 - 65536) and floor(x * w / 1024) in
// the others, so adding x back where the mask is set gives the result.
struct WindowFactors {
  __m256i w64;
  __m256i wideMask;
};

TESSALY_AVX2 inline WindowFactors FactorsOf(const std::int16_t* windowFixed16) {
  const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(windowFixed16));
  return {_mm256_slli_epi16(w, 6), _mm256_cmpgt_epi16(w, _mm256_set1_epi16(511))};
}

TESSALY_AVX2 inline __m256i Window16(__m256i x, const WindowFactors& w) {
  return _mm256_add_epi16(_mm256_mulhi_epi16(x, w.w64), _mm256_and_si256(x, w.wideMask));
}

// Sixteen samples from thirty-two stereo frames (see DecimateBlock8): the even
// 32-bit frames of each pair of registers, split into their sign-extended
// halves and packed back into 16 bits. The 128-bit halves of the packs leave
// the samples in the order 0 1 4 5 8 9 12 13 | 2 3 6 7 ..., which one
// permutation of 32-bit pairs puts right.
struct DecimatedBlock16 {
  __m256i left;
  __m256i right;
};

TESSALY_AVX2 inline __m256 LoadFrames8(const unsigned char* frames) {
  return _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(frames)));
}

TESSALY_AVX2 inline DecimatedBlock16 DecimateBlock16(const unsigned char* frames) {
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m256i first = _mm256_castps_si256(
      _mm256_shuffle_ps(LoadFrames8(frames), LoadFrames8(frames + 32), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i second = _mm256_castps_si256(_mm256_shuffle_ps(
      LoadFrames8(frames + 64), LoadFrames8(frames + 96), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i lefts = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(first, 16), 16),
                                           _mm256_srai_epi32(_mm256_slli_epi32(second, 16), 16));
  const __m256i rights =
      _mm256_packs_epi32(_mm256_srai_epi32(first, 16), _mm256_srai_epi32(second, 16));
  return {_mm256_permutevar8x32_epi32(lefts, order), _mm256_permutevar8x32_epi32(rights, order)};
}

// Adds eight signed 32-bit lanes to four 64-bit lanes.
TESSALY_AVX2 inline __m256i AddSigned64(__m256i accumulator, __m256i lanes) {
  const __m256i sign = _mm256_srai_epi32(lanes, 31);
  accumulator = _mm256_add_epi64(accumulator, _mm256_unpacklo_epi32(lanes, sign));
  return _mm256_add_epi64(accumulator, _mm256_unpackhi_epi32(lanes, sign));
}

TESSALY_AVX2 inline std::int64_t SumLanes64(__m256i accumulator) {
  alignas(32) std::int64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), accumulator);
  return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

TESSALY_AVX2 inline std::int32_t SumLanes32(__m256i accumulator) {
  alignas(32) std::int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), accumulator);
  std::int32_t sum = 0;
  for (const std::int32_t lane : lanes) sum += lane;
  return sum;
}

// The weighted magnitudes of four samples: magnitudes[0..3] (16-bit) as
// doubles, times weights[0..3].
TESSALY_AVX2 inline __m256d Terms4(const std::uint16_t* magnitudes, const double* weights) {
  const __m128i m =
      _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(magnitudes)));
  return _mm256_mul_pd(_mm256_cvtepi32_pd(m), _mm256_loadu_pd(weights));
}

TESSALY_AVX2 inline void StoreMagnitudes(std::uint16_t* out, __m256i magnitudes) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(out), magnitudes);
}

}  // namespace tessaly::avx2

#endif
