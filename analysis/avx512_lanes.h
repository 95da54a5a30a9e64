// SPDX-License-Identifier: MIT
// Small AVX-512 building blocks shared by the AVX-512 frame kernels. As with
// the AVX2 ones, each function is compiled for AVX-512 on its own, so only
// code that has checked the processor may call them.
//
// The integer work runs sixteen samples wide in 32-bit lanes: a windowed
// sample fits in 16 bits, so the 32-bit lanes give the same values as the
// 16-bit arithmetic the measures are defined in, with no packing.
#pragma once

#include "analysis/instruction_set.h"

#if defined(TESSALY_X86_KERNELS)

// GCC 12's AVX-512 intrinsics start their results from a self-initialised
// placeholder, which its own uninitialised-use check then reports inside
// those headers; this file is included before any other intrinsics header
// so that the check is silenced there, and only there.
// Clang neither needs this nor knows the second warning's name.
#if defined(__clang__)
#include <immintrin.h>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#include <cstdint>

#define TESSALY_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl")))

namespace tessaly::avx512 {

// Sixteen sign-extended 16-bit samples.
TESSALY_AVX512 inline __m512i Load16(const std::int16_t* samples) {
  return _mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples)));
}

// The low 16 bits of each lane, sign-extended: 16-bit arithmetic that wraps.
TESSALY_AVX512 inline __m512i Wrap16(__m512i x) {
  return _mm512_srai_epi32(_mm512_slli_epi32(x, 16), 16);
}

// (x * w) >> 10 for sixteen lanes. With |x| <= 32768 and w < 1024 the
// product fits in 32 bits and the result in 16, so nothing is lost.
TESSALY_AVX512 inline __m512i Window(__m512i x, __m512i w) {
  return _mm512_srai_epi32(_mm512_mullo_epi32(x, w), 10);
}

// Sixteen samples (stereo frames 0, 2, .., 30) of thirty-two stereo frames,
// left and right, in 32-bit lanes. Reads all thirty-two frames.
struct DecimatedBlock16 {
  __m512i left;
  __m512i right;
};

TESSALY_AVX512 inline DecimatedBlock16 DecimateBlock16(const unsigned char* frames) {
  const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i pairs =
      _mm512_permutex2var_epi32(_mm512_loadu_si512(frames), even, _mm512_loadu_si512(frames + 64));
  return {Wrap16(pairs), _mm512_srai_epi32(pairs, 16)};
}

// Adds sixteen signed 32-bit lanes to eight 64-bit lanes.
TESSALY_AVX512 inline __m512i AddSigned64(__m512i accumulator, __m512i lanes) {
  accumulator = _mm512_add_epi64(accumulator, _mm512_cvtepi32_epi64(_mm512_castsi512_si256(lanes)));
  return _mm512_add_epi64(accumulator, _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(lanes, 1)));
}

// The weighted terms of eight samples: |x| of lanes 0..7 (or 8..15 with
// `high`) as doubles, times weights[0..7]. The same product as the scalar
// `double(|x|) * weight`, rounded once.
TESSALY_AVX512 inline __m512d Terms8(__m512i magnitudes, bool high, const double* weights) {
  const __m256i half =
      high ? _mm512_extracti64x4_epi64(magnitudes, 1) : _mm512_castsi512_si256(magnitudes);
  return _mm512_mul_pd(_mm512_cvtepi32_pd(half), _mm512_loadu_pd(weights));
}

}  // namespace tessaly::avx512

#endif
