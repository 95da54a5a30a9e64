// SPDX-License-Identifier: MIT
#include "tools/verification/stereo_moments.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(TESSALY_X86_KERNELS)
#include <immintrin.h>
#endif

namespace tessaly::verification {
namespace {

StereoMoments SumPlain(const std::int16_t* interleaved, std::int16_t* copy, std::size_t frames,
                       std::int16_t previousMid) {
  if (copy != nullptr && frames > 0) {
    std::memcpy(copy, interleaved, 2 * frames * sizeof(std::int16_t));
  }
  StereoMoments sums;
  std::int32_t before = previousMid;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int32_t left = interleaved[2 * i] >> 1;
    const std::int32_t right = interleaved[2 * i + 1] >> 1;
    const std::int32_t mid = left + right;
    const std::int32_t side = right - left;
    const std::int32_t slope = (mid >> 1) - (before >> 1);
    sums.mid += mid;
    sums.side += side;
    sums.midSquares += mid * mid;
    sums.sideSquares += side * side;
    sums.slopeSquares += slope * slope;
    before = mid;
  }
  return sums;
}

#if defined(TESSALY_X86_KERNELS)
// A register of 8 frames is read as 32-bit lanes, the left sample in the low
// half of each (little-endian). One multiply-add of the halved samples with
// (1, 1) gives each frame's mid and one with (-1, 1) its side, as 32-bit
// lanes within 16 bits; squaring a lane is a multiply-add with a copy whose
// high half is masked off, at most 2^30. The slope takes each lane's
// predecessor from the lane before, and lane 0's from the register before.
//
// The mids and sides of up to kRegistersPerSignedCarry registers are summed
// in their 32-bit lanes (at most 2^15 each) before being carried into 64-bit
// sums. Three registers' squares summed stay below 2^32, so they are added as
// unsigned 32-bit lanes before being carried: the register read as 64-bit
// lanes (high * 2^32 + low) goes into one sum and its high lanes alone into
// another, and the total is first - (second << 32) + second, exact modulo
// 2^64 and so exact.
constexpr std::size_t kRegistersPerUnsignedCarry = 3;
constexpr std::size_t kRegistersPerSignedCarry = 4096;
constexpr std::size_t kFramesPerRegister = 8;

// Vectors are passed by reference: by value they would change the calling
// convention of functions compiled for the baseline.
struct WideSum {
  __m256i whole;
  __m256i high;
};

__attribute__((target("avx2"))) inline void Clear(WideSum& sum) {
  sum.whole = _mm256_setzero_si256();
  sum.high = _mm256_setzero_si256();
}

__attribute__((target("avx2"))) inline void CarryUnsigned(WideSum& sum, const __m256i& lanes) {
  sum.whole = _mm256_add_epi64(sum.whole, lanes);
  sum.high = _mm256_add_epi64(sum.high, _mm256_srli_epi64(lanes, 32));
}

__attribute__((target("avx2"))) inline void CarrySigned(__m256i& into, const __m256i& lanes) {
  into = _mm256_add_epi64(into, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(lanes)));
  into = _mm256_add_epi64(into, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(lanes, 1)));
}

__attribute__((target("avx2"))) inline std::uint64_t Total(const __m256i& lanes) {
  alignas(32) std::uint64_t four[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(four), lanes);
  return four[0] + four[1] + four[2] + four[3];
}

__attribute__((target("avx2"))) inline std::int64_t Total(const WideSum& sum) {
  const std::uint64_t whole = Total(sum.whole);
  const std::uint64_t high = Total(sum.high);
  return static_cast<std::int64_t>(whole - (high << 32) + high);
}

// The square of each 32-bit lane holding a value within 16 bits.
__attribute__((target("avx2"))) inline __m256i Squares(const __m256i& lanes,
                                                       const __m256i& lowHalf) {
  return _mm256_madd_epi16(lanes, _mm256_and_si256(lanes, lowHalf));
}

template <bool kCopy>
__attribute__((target("avx2"))) StereoMoments Avx2(const std::int16_t* interleaved,
                                                   std::int16_t* copy, std::size_t frames,
                                                   std::int16_t previousMid) {
  const std::size_t registers = frames / kFramesPerRegister;
  if (registers == 0) {
    return SumPlain(interleaved, kCopy ? copy : nullptr, frames, previousMid);
  }
  const __m256i lowHalf = _mm256_set1_epi32(0x0000ffff);
  const __m256i bothOnes = _mm256_set1_epi16(1);
  const __m256i rightMinusLeft = _mm256_set1_epi32(0x0001ffff);  // (-1, 1)
  const __m256i oneLaneUp = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
  // Lane 0 holds the halved mid of the frame before the register.
  __m256i halvedMidBefore = _mm256_set1_epi32(previousMid >> 1);
  WideSum sideSquares, midSquares, slopeSquares;
  Clear(sideSquares);
  Clear(midSquares);
  Clear(slopeSquares);
  __m256i side = _mm256_setzero_si256(), mid = _mm256_setzero_si256();
  std::size_t done = 0;  // registers
  while (done < registers) {
    const std::size_t signedEnd = std::min(registers, done + kRegistersPerSignedCarry);
    __m256i sides = _mm256_setzero_si256(), mids = _mm256_setzero_si256();
    while (done < signedEnd) {
      const std::size_t unsignedEnd = std::min(signedEnd, done + kRegistersPerUnsignedCarry);
      __m256i sideSq = _mm256_setzero_si256(), midSq = _mm256_setzero_si256();
      __m256i slopeSq = _mm256_setzero_si256();
      for (; done < unsignedEnd; ++done) {
        const std::size_t at = 2 * kFramesPerRegister * done;
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(interleaved + at));
        if constexpr (kCopy) {
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + at), x);
        }
        const __m256i halved = _mm256_srai_epi16(x, 1);
        const __m256i midLanes = _mm256_madd_epi16(halved, bothOnes);
        const __m256i sideLanes = _mm256_madd_epi16(halved, rightMinusLeft);
        const __m256i halvedMid = _mm256_srai_epi32(midLanes, 1);
        const __m256i rotated = _mm256_permutevar8x32_epi32(halvedMid, oneLaneUp);
        const __m256i slope =
            _mm256_sub_epi32(halvedMid, _mm256_blend_epi32(rotated, halvedMidBefore, 0x01));
        halvedMidBefore = rotated;
        mids = _mm256_add_epi32(mids, midLanes);
        sides = _mm256_add_epi32(sides, sideLanes);
        midSq = _mm256_add_epi32(midSq, Squares(midLanes, lowHalf));
        sideSq = _mm256_add_epi32(sideSq, Squares(sideLanes, lowHalf));
        slopeSq = _mm256_add_epi32(slopeSq, Squares(slope, lowHalf));
      }
      CarryUnsigned(sideSquares, sideSq);
      CarryUnsigned(midSquares, midSq);
      CarryUnsigned(slopeSquares, slopeSq);
    }
    CarrySigned(side, sides);
    CarrySigned(mid, mids);
  }
  StereoMoments sums;
  sums.side = static_cast<std::int64_t>(Total(side));
  sums.mid = static_cast<std::int64_t>(Total(mid));
  sums.sideSquares = Total(sideSquares);
  sums.midSquares = Total(midSquares);
  sums.slopeSquares = Total(slopeSquares);
  const std::size_t vectorFrames = registers * kFramesPerRegister;
  const std::int16_t last =
      MidOf(interleaved[2 * vectorFrames - 2], interleaved[2 * vectorFrames - 1]);
  const StereoMoments rest =
      SumPlain(interleaved + 2 * vectorFrames, kCopy ? copy + 2 * vectorFrames : nullptr,
               frames - vectorFrames, last);
  sums.mid += rest.mid;
  sums.side += rest.side;
  sums.midSquares += rest.midSquares;
  sums.sideSquares += rest.sideSquares;
  sums.slopeSquares += rest.slopeSquares;
  return sums;
}

__attribute__((target("avx2"))) StereoMoments SumAvx2(const std::int16_t* interleaved,
                                                      std::int16_t* copy, std::size_t frames,
                                                      std::int16_t previousMid) {
  return copy != nullptr ? Avx2<true>(interleaved, copy, frames, previousMid)
                         : Avx2<false>(interleaved, nullptr, frames, previousMid);
}
#endif

}  // namespace

StereoMomentSum StereoMomentSumOf(InstructionSet set) {
#if defined(TESSALY_X86_KERNELS)
  const std::vector<InstructionSet> supported = SupportedInstructionSets();
  if (Includes(set, InstructionSet::kAvx2) &&
      std::find(supported.begin(), supported.end(), set) != supported.end()) {
    return &SumAvx2;
  }
#else
  static_cast<void>(set);
#endif
  return &SumPlain;
}

StereoMomentSum FastestStereoMomentSum() {
  return StereoMomentSumOf(DetectInstructionSet());
}

}  // namespace tessaly::verification
