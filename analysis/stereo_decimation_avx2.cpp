// SPDX-License-Identifier: MIT
// Stereo decimation with AVX2: sixteen frames from thirty-two per step.
#include "analysis/avx2_lanes.h"
#include "analysis/stereo_decimation.h"

#if defined(TESSALY_X86_KERNELS)

namespace tessaly {

TESSALY_AVX2 void DecimateStereoAvx2(const unsigned char* source, std::int16_t* left,
                                     std::int16_t* right, std::int64_t count) {
  std::int64_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const avx2::DecimatedBlock16 block = avx2::DecimateBlock16(source + 8 * k);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + k), block.left);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(right + k), block.right);
  }
  DecimateStereo(source + 8 * k, left + k, right + k, count - k);
}

}  // namespace tessaly

#endif
