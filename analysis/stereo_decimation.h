// SPDX-License-Identifier: MIT
// Takes every second stereo frame of interleaved 16-bit little-endian PCM and
// splits it into a left and a right array.
#pragma once

#include <cstdint>
#include <cstring>

#include "analysis/instruction_set.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly {

// A stretch of interleaved stereo input seen as its decimated samples: sample
// k is the stereo frame 2k. Only the frames the caller can read are read, so
// the partner (frame 2k + 1) of the last sample may lie beyond the stretch.
class DecimatedStereo {
 public:
  static constexpr std::int64_t kBytesPerFrame = 4;

  DecimatedStereo(const unsigned char* frames, std::int64_t readableFrames)
      : frames_(frames), readableFrames_(readableFrames) {}

  std::int16_t Left(std::int64_t k) const { return Read(FrameOf(k)); }
  std::int16_t Right(std::int64_t k) const { return Read(FrameOf(k) + 2); }

  // Whether samples k .. k + count - 1 and their partners can all be read,
  // as the vector loads do.
  bool HasWithPartners(std::int64_t k, std::int64_t count) const {
    return 2 * (k + count) <= readableFrames_;
  }

  const unsigned char* FrameOf(std::int64_t k) const { return frames_ + 2 * kBytesPerFrame * k; }
  // The same input from sample k on.
  DecimatedStereo From(std::int64_t k) const { return {FrameOf(k), readableFrames_ - 2 * k}; }

 private:
  static std::int16_t Read(const unsigned char* bytes) {
    std::int16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

  const unsigned char* frames_;
  std::int64_t readableFrames_;
};

// left[k] and right[k] from the stereo frame 2k of `source`, for k < count.
// Reads the frames up to 2*count - 1 (the partner of the last one taken).
using DecimateStereoFunction = void (*)(const unsigned char* source, std::int16_t* left,
                                        std::int16_t* right, std::int64_t count);

// The fastest variant for an instruction set this processor supports; all
// give the same samples.
DecimateStereoFunction DecimateStereoFor(InstructionSet set);

#if defined(TESSALY_X86_KERNELS)
void DecimateStereoAvx2(const unsigned char* source, std::int16_t* left, std::int16_t* right,
                        std::int64_t count);
void DecimateStereoAvx512(const unsigned char* source, std::int16_t* left, std::int16_t* right,
                          std::int64_t count);
#endif

#if defined(__SSE2__)
// Eight samples from sixteen stereo frames: the even 32-bit frames are
// gathered, then the two halves of each are sign-extended and packed back into
// 16 bits (they fit, so the saturating pack is exact).
struct DecimatedBlock8 {
  __m128i left;
  __m128i right;
};

inline DecimatedBlock8 DecimateBlock8(const unsigned char* frames) {
  const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(frames)));
  const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 16)));
  const __m128 c = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 32)));
  const __m128 d = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 48)));
  const __m128i first = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i second = _mm_castps_si128(_mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0)));
  return {_mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(first, 16), 16),
                          _mm_srai_epi32(_mm_slli_epi32(second, 16), 16)),
          _mm_packs_epi32(_mm_srai_epi32(first, 16), _mm_srai_epi32(second, 16))};
}
#endif

// The baseline variant (SSE2 where the build has it, else plain C++).
inline void DecimateStereo(const unsigned char* source, std::int16_t* left, std::int16_t* right,
                           std::int64_t count) {
  std::int64_t k = 0;
#if defined(__SSE2__)
  for (; k + 8 <= count; k += 8) {
    const DecimatedBlock8 block = DecimateBlock8(source + 8 * k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left + k), block.left);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(right + k), block.right);
  }
#endif
  for (; k < count; ++k) {
    std::memcpy(left + k, source + 8 * k, sizeof(std::int16_t));
    std::memcpy(right + k, source + 8 * k + 2, sizeof(std::int16_t));
  }
}

}  // namespace tessaly
