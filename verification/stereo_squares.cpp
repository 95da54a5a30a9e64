/*
 * Adds up the squares of the left and the right samples of interleaved stereo, optionally copying
 * the frames on the way, with a plain loop, an SSE2 kernel and an AVX2 kernel. Callers get a
 * function pointer from the selectors at the end, which pick by instruction set. Each vector
 * kernel takes whole steps of three registers and passes the frames left over to the next narrower
 * one, so AVX2 ends in SSE2 and SSE2 in the plain loop. The sums are integers, so splitting the
 * work this way does not change the result. No state is kept between calls.
 */
#include "verification/stereo_squares.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(TESSALY_X86_KERNELS)
#include <immintrin.h>
#endif

namespace tessaly::verification {
namespace {

// Also finishes the tail of the vector kernels, so `frames` may be 0; the sums are then 0 and
// nothing is copied.
StereoSquares SumPlain(const std::int16_t* interleaved, std::int16_t* copy, std::size_t frames) {
  if (copy != nullptr && frames > 0) {
    std::memcpy(copy, interleaved, 2 * frames * sizeof(std::int16_t));
  }
  // A 16-bit sample's square fits in 32 bits.
  StereoSquares sums;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int32_t l = interleaved[2 * i];
    const std::int32_t r = interleaved[2 * i + 1];
    // The largest square, of -32768, is 1073741824, so the product cannot overflow 32 bits; the
    // running sum is 64 bits wide.
    sums.left += l * l;
    sums.right += r * r;
  }
  return sums;
}

#if defined(TESSALY_X86_KERNELS)
// The vector kernels read a register of frames as 32-bit lanes, the left
// sample in the low half of each (little-endian). A multiply-add of the
// frames with themselves, one half masked to zero, gives one channel's
// square per lane, at most 2^30; three such registers summed stay below
// 2^32, so they are added as unsigned 32-bit lanes before being carried
// into 64-bit sums. That carry adds the register, read as 64-bit lanes
// (high lane * 2^32 + low lane), to one sum and its high lanes alone to
// another: the wanted total is then first - (second << 32) + second, exact
// modulo 2^64 and so exact, since the true total is far smaller.
constexpr std::size_t kRegistersPerStep = 3;

// For one 64-bit lane with high half 5 and low half 7, `whole` is 5 * 2^32 + 7 and `high` is 5;
// taking away 5 << 32 leaves 7, and adding 5 gives 12. The arithmetic is unsigned so that wrapping
// is well defined and cancels out.
std::int64_t Combine(std::uint64_t whole, std::uint64_t high) {
  return static_cast<std::int64_t>(whole - (high << 32) + high);
}

// `kCopy` is fixed at compile time, so the inner loop has no test for a copy.
template <bool kCopy>
StereoSquares Sse2(const std::int16_t* interleaved, std::int16_t* copy, std::size_t frames) {
  constexpr std::size_t kFramesPerRegister = 4;
  constexpr std::size_t kFramesPerStep = kRegistersPerStep * kFramesPerRegister;
  const __m128i leftMask = _mm_set1_epi32(0x0000ffff);
  const __m128i rightMask = _mm_set1_epi32(static_cast<int>(0xffff0000u));
  __m128i leftWhole = _mm_setzero_si128(), leftHigh = _mm_setzero_si128();
  __m128i rightWhole = _mm_setzero_si128(), rightHigh = _mm_setzero_si128();
  const auto* at = reinterpret_cast<const __m128i*>(interleaved);
  std::size_t done = 0;
  // A step is 12 frames; `at` and `done` advance together, and at most 11 frames remain
  // afterwards.
  for (; done + kFramesPerStep <= frames; done += kFramesPerStep, at += kRegistersPerStep) {
    __m128i left = _mm_setzero_si128(), right = _mm_setzero_si128();
    for (std::size_t k = 0; k < kRegistersPerStep; ++k) {
      // Unaligned loads and stores, since the sample pointers need only the alignment of 16-bit
      // values.
      const __m128i x = _mm_loadu_si128(at + k);
      if constexpr (kCopy) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + 2 * done) + k, x);
      }
      left = _mm_add_epi32(left, _mm_madd_epi16(x, _mm_and_si128(x, leftMask)));
      right = _mm_add_epi32(right, _mm_madd_epi16(x, _mm_and_si128(x, rightMask)));
    }
    leftWhole = _mm_add_epi64(leftWhole, left);
    // The shift must be the logical one: three squares can reach 3 * 2^30, which sets the top bit
    // of a lane and would count as negative in a signed shift.
    leftHigh = _mm_add_epi64(leftHigh, _mm_srli_epi64(left, 32));
    rightWhole = _mm_add_epi64(rightWhole, right);
    rightHigh = _mm_add_epi64(rightHigh, _mm_srli_epi64(right, 32));
  }
  alignas(16) std::uint64_t lanes[4][2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), leftWhole);
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), leftHigh);
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), rightWhole);
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[3]), rightHigh);
  // Starts from the sums of the remaining frames, then adds the vector totals. Two samples make a
  // frame, hence the offset 2 * done in both buffers.
  StereoSquares sums =
      SumPlain(interleaved + 2 * done, kCopy ? copy + 2 * done : nullptr, frames - done);
  sums.left += Combine(lanes[0][0] + lanes[0][1], lanes[1][0] + lanes[1][1]);
  sums.right += Combine(lanes[2][0] + lanes[2][1], lanes[3][0] + lanes[3][1]);
  return sums;
}

StereoSquares SumSse2(const std::int16_t* interleaved, std::int16_t* copy, std::size_t frames) {
  return copy != nullptr ? Sse2<true>(interleaved, copy, frames)
                         : Sse2<false>(interleaved, nullptr, frames);
}

// The target attribute lets this function use AVX2 instructions in a build that does not enable
// them everywhere, so it may run only after the processor has been checked.
template <bool kCopy>
__attribute__((target("avx2"))) StereoSquares Avx2(const std::int16_t* interleaved,
                                                   std::int16_t* copy, std::size_t frames) {
  constexpr std::size_t kFramesPerRegister = 8;
  constexpr std::size_t kFramesPerStep = kRegistersPerStep * kFramesPerRegister;
  const __m256i leftMask = _mm256_set1_epi32(0x0000ffff);
  const __m256i rightMask = _mm256_set1_epi32(static_cast<int>(0xffff0000u));
  __m256i leftWhole = _mm256_setzero_si256(), leftHigh = _mm256_setzero_si256();
  __m256i rightWhole = _mm256_setzero_si256(), rightHigh = _mm256_setzero_si256();
  const auto* at = reinterpret_cast<const __m256i*>(interleaved);
  std::size_t done = 0;
  // A step is 24 frames. Of 47 frames, one step here takes 24, one SSE2 step 12 and the plain loop
  // the last 11.
  for (; done + kFramesPerStep <= frames; done += kFramesPerStep, at += kRegistersPerStep) {
    __m256i left = _mm256_setzero_si256(), right = _mm256_setzero_si256();
    for (std::size_t k = 0; k < kRegistersPerStep; ++k) {
      const __m256i x = _mm256_loadu_si256(at + k);
      if constexpr (kCopy) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + 2 * done) + k, x);
      }
      left = _mm256_add_epi32(left, _mm256_madd_epi16(x, _mm256_and_si256(x, leftMask)));
      right = _mm256_add_epi32(right, _mm256_madd_epi16(x, _mm256_and_si256(x, rightMask)));
    }
    leftWhole = _mm256_add_epi64(leftWhole, left);
    leftHigh = _mm256_add_epi64(leftHigh, _mm256_srli_epi64(left, 32));
    rightWhole = _mm256_add_epi64(rightWhole, right);
    rightHigh = _mm256_add_epi64(rightHigh, _mm256_srli_epi64(right, 32));
  }
  // The aligned stores below need this 32-byte alignment.
  alignas(32) std::uint64_t lanes[4][4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), leftWhole);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), leftHigh);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), rightWhole);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[3]), rightHigh);
  const auto total = [](const std::uint64_t(&four)[4]) {
    return four[0] + four[1] + four[2] + four[3];
  };
  StereoSquares sums =
      SumSse2(interleaved + 2 * done, kCopy ? copy + 2 * done : nullptr, frames - done);
  sums.left += Combine(total(lanes[0]), total(lanes[1]));
  sums.right += Combine(total(lanes[2]), total(lanes[3]));
  return sums;
}

__attribute__((target("avx2"))) StereoSquares SumAvx2(const std::int16_t* interleaved,
                                                      std::int16_t* copy, std::size_t frames) {
  return copy != nullptr ? Avx2<true>(interleaved, copy, frames)
                         : Avx2<false>(interleaved, nullptr, frames);
}
#endif

}  // namespace

// An instruction set that is supported but has no kernel here also gets the plain one.
StereoSquareSum StereoSquareSumOf(InstructionSet set) {
#if defined(TESSALY_X86_KERNELS)
  const std::vector<InstructionSet> supported = SupportedInstructionSets();
  if (std::find(supported.begin(), supported.end(), set) == supported.end()) return &SumPlain;
  if (set == InstructionSet::kSse2) return &SumSse2;
  if (set == InstructionSet::kAvx2) return &SumAvx2;
#else
  static_cast<void>(set);
#endif
  return &SumPlain;
}

// Detection is asked for on each call, so a caller with many blocks to sum can keep the returned
// pointer.
StereoSquareSum FastestStereoSquareSum() {
  return StereoSquareSumOf(DetectInstructionSet());
}

}  // namespace tessaly::verification
