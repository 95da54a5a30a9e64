// Stereo decimation with AVX2: sixteen frames from thirty-two per step.
#include "analysis/avx2_lanes.h"
#include "analysis/stereo_decimation.h"

#if defined(TESSALY_X86_KERNELS)

namespace tessaly {
namespace {

TESSALY_AVX2 inline __m256 Load8(const unsigned char* frames) {
  return _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(frames)));
}

}  // namespace

TESSALY_AVX2 void DecimateStereoAvx2(const unsigned char* source, std::int16_t* left,
                                     std::int16_t* right, std::int64_t count) {
  // The even 32-bit frames of each pair of registers, split into their
  // sign-extended halves and packed back into 16 bits; the 128-bit halves of
  // the packs leave the samples in the order 0 1 4 5 8 9 12 13 | 2 3 6 7 ...,
  // which one permutation of 32-bit pairs puts right.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  std::int64_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const unsigned char* frames = source + 8 * k;
    const __m256i first = _mm256_castps_si256(
        _mm256_shuffle_ps(Load8(frames), Load8(frames + 32), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i second = _mm256_castps_si256(
        _mm256_shuffle_ps(Load8(frames + 64), Load8(frames + 96), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i lefts = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(first, 16), 16),
                                             _mm256_srai_epi32(_mm256_slli_epi32(second, 16), 16));
    const __m256i rights =
        _mm256_packs_epi32(_mm256_srai_epi32(first, 16), _mm256_srai_epi32(second, 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + k),
                        _mm256_permutevar8x32_epi32(lefts, order));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(right + k),
                        _mm256_permutevar8x32_epi32(rights, order));
  }
  DecimateStereo(source + 8 * k, left + k, right + k, count - k);
}

}  // namespace tessaly

#endif
