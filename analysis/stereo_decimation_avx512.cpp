// SPDX-License-Identifier: MIT
// Stereo decimation with AVX-512: thirty-two samples from sixty-four stereo
// frames per step. The even 32-bit frames of four registers are gathered into
// two, whose 16-bit halves are then taken apart, left and right, in order.
#include "analysis/avx512_lanes.h"
#include "analysis/stereo_decimation.h"

#if defined(TESSALY_X86_KERNELS)

namespace tessaly {

TESSALY_AVX512 void DecimateStereoAvx512(const unsigned char* source, std::int16_t* left,
                                         std::int16_t* right, std::int64_t count) {
  const __m512i evenFrames =
      _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i lefts =
      _mm512_set_epi16(62, 60, 58, 56, 54, 52, 50, 48, 46, 44, 42, 40, 38, 36, 34, 32, 30, 28, 26,
                       24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
  const __m512i rights = _mm512_add_epi16(lefts, _mm512_set1_epi16(1));
  std::int64_t k = 0;
  for (; k + 32 <= count; k += 32) {
    const unsigned char* frames = source + 8 * k;
    const __m512i first = _mm512_permutex2var_epi32(_mm512_loadu_si512(frames), evenFrames,
                                                    _mm512_loadu_si512(frames + 64));
    const __m512i second = _mm512_permutex2var_epi32(_mm512_loadu_si512(frames + 128), evenFrames,
                                                     _mm512_loadu_si512(frames + 192));
    _mm512_storeu_si512(left + k, _mm512_permutex2var_epi16(first, lefts, second));
    _mm512_storeu_si512(right + k, _mm512_permutex2var_epi16(first, rights, second));
  }
  DecimateStereoAvx2(source + 8 * k, left + k, right + k, count - k);
}

}  // namespace tessaly

#endif
