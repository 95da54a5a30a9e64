// SPDX-License-Identifier: MIT
// Mode-11 frame levels with the baseline x86-64 vector unit. The mean removal
// and the windowing run eight samples wide and leave each sample's magnitudes
// as a pair (|l'|, |r'|); one packed addition per sample then advances the
// left and right sums in two lanes, each in index order. Two frames run side
// by side when the caller has two, so that their chains overlap.
#include "analysis/mode11_frame_levels.h"

#if defined(TESSALY_X86_KERNELS)

#include <emmintrin.h>

#include <cstdlib>
#include <cstring>

namespace tessaly {
namespace {

constexpr std::int32_t kBlock = 8;

inline __m128i Window8(__m128i x, __m128i w) {
  const __m128i low = _mm_mullo_epi16(x, w);
  const __m128i high = _mm_mulhi_epi16(x, w);
  return _mm_or_si128(_mm_slli_epi16(high, 6), _mm_srli_epi16(low, 10));
}

// |x| of windowed samples, which never reach -32768.
inline __m128i Abs8(__m128i x) {
  return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

std::int32_t TruncatedMean(const std::int16_t* samples, std::int32_t n) {
  const __m128i ones = _mm_set1_epi16(1);
  __m128i sums = _mm_setzero_si128();
  std::int32_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
    sums = _mm_add_epi32(sums, _mm_madd_epi16(x, ones));
  }
  alignas(16) std::int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
  std::int32_t sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
  for (; i < n; ++i) sum += samples[i];
  return sum / n;  // truncates toward zero
}

inline std::uint16_t Magnitude(std::int16_t sample, std::int32_t mean, std::int16_t fixed) {
  const auto centred = static_cast<std::int16_t>(std::int32_t{sample} - mean);
  const auto windowed = static_cast<std::int16_t>((std::int32_t{centred} * fixed) >> 10);
  return static_cast<std::uint16_t>(std::abs(std::int32_t{windowed}));
}

// `Frames` frames (1 or 2) at once, block by block, their chains interleaved.
template <int Frames>
void MeasureTogether(const std::int16_t* left, const std::int16_t* right,
                     const AnalysisWindow& window, Mode11FrameLevels* levels) {
  const std::int32_t n = window.Length();
  const std::int16_t* fixed = window.Fixed16().data();
  const double* weights = window.RepeatedWeights().data();
  constexpr std::int32_t kRepeats = AnalysisWindow::kWeightRepeats;

  std::int32_t meanLeft[Frames];
  std::int32_t meanRight[Frames];
  __m128i meanLeftLanes[Frames];
  __m128i meanRightLanes[Frames];
  __m128d sums[Frames];
  for (int f = 0; f < Frames; ++f) {
    meanLeft[f] = TruncatedMean(left + f * n, n);
    meanRight[f] = TruncatedMean(right + f * n, n);
    meanLeftLanes[f] = _mm_set1_epi16(static_cast<std::int16_t>(meanLeft[f]));
    meanRightLanes[f] = _mm_set1_epi16(static_cast<std::int16_t>(meanRight[f]));
    sums[f] = _mm_setzero_pd();
  }
  const __m128i zero = _mm_setzero_si128();
  alignas(16) std::uint16_t pairs[Frames][2 * kBlock];

  std::int32_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fixed + i));
    for (int f = 0; f < Frames; ++f) {
      const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + f * n + i));
      const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + f * n + i));
      const __m128i al = Abs8(Window8(_mm_sub_epi16(l, meanLeftLanes[f]), w));
      const __m128i ar = Abs8(Window8(_mm_sub_epi16(r, meanRightLanes[f]), w));
      auto* out = reinterpret_cast<__m128i*>(pairs[f]);
      _mm_store_si128(out + 0, _mm_unpacklo_epi16(al, ar));
      _mm_store_si128(out + 1, _mm_unpackhi_epi16(al, ar));
    }
    for (std::int32_t k = 0; k < kBlock; ++k) {
      const __m128d w2 = _mm_loadu_pd(weights + kRepeats * (i + k));
      for (int f = 0; f < Frames; ++f) {
        int packed;
        std::memcpy(&packed, pairs[f] + 2 * k, sizeof packed);
        const __m128i pair = _mm_unpacklo_epi16(_mm_cvtsi32_si128(packed), zero);
        sums[f] = _mm_add_pd(sums[f], _mm_mul_pd(_mm_cvtepi32_pd(pair), w2));
      }
    }
  }
  for (; i < n; ++i) {
    const double w = weights[kRepeats * i];
    for (int f = 0; f < Frames; ++f) {
      const __m128d terms = _mm_set_pd(Magnitude(right[f * n + i], meanRight[f], fixed[i]) * w,
                                       Magnitude(left[f * n + i], meanLeft[f], fixed[i]) * w);
      sums[f] = _mm_add_pd(sums[f], terms);
    }
  }
  const double divisor = static_cast<double>(n);
  for (int f = 0; f < Frames; ++f) {
    alignas(16) double lanes[2];
    _mm_store_pd(lanes, sums[f]);
    levels[f] = {lanes[0] / divisor, lanes[1] / divisor};
  }
}

}  // namespace

void MeasureMode11FramesSse2(const std::int16_t* left, const std::int16_t* right,
                             std::int32_t frames, const AnalysisWindow& window,
                             Mode11FrameLevels* levels) {
  const std::int64_t n = window.Length();
  std::int32_t j = 0;
  for (; j + 2 <= frames; j += 2) {
    MeasureTogether<2>(left + j * n, right + j * n, window, levels + j);
  }
  if (j < frames) MeasureTogether<1>(left + j * n, right + j * n, window, levels + j);
}

}  // namespace tessaly

#endif
