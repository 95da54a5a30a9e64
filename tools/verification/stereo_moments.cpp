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
// half of each (little-endian). Per lane the kernel forms (side, mid) as two
// 16-bit values, then multiply-adds them with masked copies of themselves:
// one square per lane, at most 2^30. Three registers' squares summed stay
// below 2^32, so they are added as unsigned 32-bit lanes before being carried
// into 64-bit sums: the register read as 64-bit lanes (high * 2^32 + low)
// goes into one sum and its high lanes alone into another, and the total is
// first - (second << 32) + second, exact modulo 2^64 and so exact.
constexpr std::size_t kRegistersPerStep = 3;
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

// Each lane's two halves exchanged.
__attribute__((target("avx2"))) inline void Swap(const __m256i& lanes, __m256i& swapped) {
  swapped = _mm256_or_si256(_mm256_slli_epi32(lanes, 16), _mm256_srli_epi32(lanes, 16));
}

template <bool kCopy>
__attribute__((target("avx2"))) StereoMoments Avx2(const std::int16_t* interleaved,
                                                   std::int16_t* copy, std::size_t frames,
                                                   std::int16_t previousMid) {
  constexpr std::size_t kFramesPerStep = kRegistersPerStep * kFramesPerRegister;
  // The first frame's slope needs the mid before the call; every later
  // frame's predecessor is in the input, one frame back.
  if (frames <= kFramesPerStep) {
    return SumPlain(interleaved, kCopy ? copy : nullptr, frames, previousMid);
  }
  StereoMoments sums = SumPlain(interleaved, kCopy ? copy : nullptr, 1, previousMid);
  const __m256i lowHalf = _mm256_set1_epi32(0x0000ffff);
  const __m256i highHalf = _mm256_set1_epi32(static_cast<int>(0xffff0000u));
  const __m256i pickLow = _mm256_set1_epi32(0x00000001);
  const __m256i pickHigh = _mm256_set1_epi32(0x00010000);
  WideSum sideSquares, midSquares, slopeSquares;
  Clear(sideSquares);
  Clear(midSquares);
  Clear(slopeSquares);
  __m256i side = _mm256_setzero_si256(), mid = _mm256_setzero_si256();
  std::size_t done = 1;
  for (; done + kFramesPerStep <= frames; done += kFramesPerStep) {
    __m256i sides = _mm256_setzero_si256(), mids = _mm256_setzero_si256();
    __m256i sideSq = _mm256_setzero_si256(), midSq = _mm256_setzero_si256();
    __m256i slopeSq = _mm256_setzero_si256();
    for (std::size_t k = 0; k < kRegistersPerStep; ++k) {
      const std::int16_t* at = interleaved + 2 * (done + k * kFramesPerRegister);
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 2));
      if constexpr (kCopy) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + (at - interleaved)), x);
      }
      const __m256i halved = _mm256_srai_epi16(x, 1);
      __m256i swapped;
      Swap(halved, swapped);
      // The mid in both halves of each lane, and (side, mid): the low half
      // of swapped minus halved is R/2 - L/2.
      const __m256i mid2 = _mm256_add_epi16(halved, swapped);
      const __m256i pair = _mm256_blend_epi16(_mm256_sub_epi16(swapped, halved), mid2, 0xAA);
      const __m256i halvedBefore = _mm256_srai_epi16(before, 1);
      __m256i swappedBefore;
      Swap(halvedBefore, swappedBefore);
      const __m256i midBefore = _mm256_add_epi16(halvedBefore, swappedBefore);
      const __m256i slope =
          _mm256_sub_epi16(_mm256_srai_epi16(mid2, 1), _mm256_srai_epi16(midBefore, 1));
      sides = _mm256_add_epi32(sides, _mm256_madd_epi16(pair, pickLow));
      mids = _mm256_add_epi32(mids, _mm256_madd_epi16(pair, pickHigh));
      sideSq = _mm256_add_epi32(sideSq, _mm256_madd_epi16(pair, _mm256_and_si256(pair, lowHalf)));
      midSq = _mm256_add_epi32(midSq, _mm256_madd_epi16(pair, _mm256_and_si256(pair, highHalf)));
      slopeSq =
          _mm256_add_epi32(slopeSq, _mm256_madd_epi16(slope, _mm256_and_si256(slope, lowHalf)));
    }
    CarrySigned(side, sides);
    CarrySigned(mid, mids);
    CarryUnsigned(sideSquares, sideSq);
    CarryUnsigned(midSquares, midSq);
    CarryUnsigned(slopeSquares, slopeSq);
  }
  sums.side += static_cast<std::int64_t>(Total(side));
  sums.mid += static_cast<std::int64_t>(Total(mid));
  sums.sideSquares += Total(sideSquares);
  sums.midSquares += Total(midSquares);
  sums.slopeSquares += Total(slopeSquares);
  const std::int16_t last = MidOf(interleaved[2 * done - 2], interleaved[2 * done - 1]);
  const StereoMoments rest =
      SumPlain(interleaved + 2 * done, kCopy ? copy + 2 * done : nullptr, frames - done, last);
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
