// SPDX-License-Identifier: MIT
// Mode-11 frame levels with AVX-512. The mean removal, the window and the
// weighted terms run sixteen samples of a channel at a time, ahead of the
// level sums; the terms are then laid out per sample, (left, right) of each
// frame, so that one packed addition per sample advances every sum, each in
// index order. Two or three frames run side by side when the caller has
// them, so that their chains overlap.
#include "analysis/avx512_lanes.h"
#include "analysis/mode11_frame_levels.h"

#if defined(TESSALY_X86_KERNELS)

#include <cstdlib>

namespace tessaly {
namespace {

using namespace avx512;

constexpr std::int32_t kBlock = 16;

TESSALY_AVX512 std::int32_t TruncatedMean(const std::int16_t* samples, std::int32_t n) {
  // Two sums, so that the chain of additions before the levels can start is
  // half as long.
  __m512i sums[2] = {_mm512_setzero_si512(), _mm512_setzero_si512()};
  std::int32_t i = 0;
  for (; i + 2 * kBlock <= n; i += 2 * kBlock) {
    sums[0] = _mm512_add_epi32(sums[0], Load16(samples + i));
    sums[1] = _mm512_add_epi32(sums[1], Load16(samples + i + kBlock));
  }
  if (i + kBlock <= n) {
    sums[0] = _mm512_add_epi32(sums[0], Load16(samples + i));
    i += kBlock;
  }
  std::int32_t sum = _mm512_reduce_add_epi32(_mm512_add_epi32(sums[0], sums[1]));
  for (; i < n; ++i) sum += samples[i];
  return sum / n;  // truncates toward zero
}

// One channel of one frame: its samples and its mean.
struct Channel {
  const std::int16_t* samples;
  __m512i mean;
  std::int32_t scalarMean;
};

TESSALY_AVX512 inline Channel ChannelOf(const std::int16_t* samples, std::int32_t n) {
  const std::int32_t mean = TruncatedMean(samples, n);
  return {samples, _mm512_set1_epi32(mean), mean};
}

// The windowed magnitudes of samples i .. i + 15 of a channel.
TESSALY_AVX512 inline __m512i Magnitudes(const Channel& channel, std::int32_t i, __m512i w) {
  const __m512i centred = Wrap16(_mm512_sub_epi32(Load16(channel.samples + i), channel.mean));
  return _mm512_abs_epi32(Window(centred, w));
}

TESSALY_AVX512 inline double Term(const Channel& channel, std::int32_t i,
                                  const AnalysisWindow& window) {
  const auto at = static_cast<std::size_t>(i);
  const auto centred =
      static_cast<std::int16_t>(std::int32_t{channel.samples[i]} - channel.scalarMean);
  const auto windowed =
      static_cast<std::int16_t>((std::int32_t{centred} * window.Fixed16()[at]) >> 10);
  return static_cast<double>(std::abs(std::int32_t{windowed})) * window.Weights()[at];
}

// (left, right) of eight samples: left and right terms interleaved.
struct PairTerms {
  __m512d low;   // samples 0..3
  __m512d high;  // samples 4..7
};

TESSALY_AVX512 inline PairTerms Interleave(__m512d left, __m512d right) {
  return {_mm512_permutex2var_pd(left, _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11), right),
          _mm512_permutex2var_pd(left, _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15), right)};
}

// The (left, right) terms of samples 8 * half .. 8 * half + 7 of a block of a
// frame, from the magnitudes of its left and right channel.
TESSALY_AVX512 inline PairTerms FrameTerms(const __m512i magnitudes[2], std::int32_t half,
                                           const double* weights) {
  return Interleave(Terms8(magnitudes[0], half == 1, weights),
                    Terms8(magnitudes[1], half == 1, weights));
}

// The level sums of `kFrames` frames (1 to 3): frames 0 and 1 in the lanes
// (left 0, right 0, left 1, right 1) of one register, a last odd frame in
// (left, right) of another. A block's terms are laid out the same way: sample
// s of the pair at kPairLanes * s, of the odd frame at kOddAt + 2 * s.
template <std::int32_t kFrames>
class LevelChains {
  static_assert(kFrames >= 1 && kFrames <= 3);
  static constexpr bool kPair = kFrames >= 2;
  static constexpr bool kOdd = kFrames % 2 == 1;
  static constexpr std::int32_t kPairLanes = 4;
  static constexpr std::int32_t kOddFrame = kPair ? 2 : 0;
  static constexpr std::int32_t kOddAt = kPair ? kBlock * kPairLanes : 0;

 public:
  static constexpr std::int32_t kBlockTerms = kBlock * 2 * kFrames;

  TESSALY_AVX512 LevelChains(const Channel* channels, const AnalysisWindow& window)
      : channels_(channels), window_(window) {}

  TESSALY_AVX512 void Prepare(std::int32_t k, double* terms) const {
    const std::int32_t i = kBlock * k;
    const __m512i w = Load16(window_.Fixed16().data() + i);
    __m512i magnitudes[kFrames][2];
    for (std::int32_t f = 0; f < kFrames; ++f) {
      magnitudes[f][0] = Magnitudes(channels_[2 * f], i, w);
      magnitudes[f][1] = Magnitudes(channels_[2 * f + 1], i, w);
    }
    for (std::int32_t half = 0; half < 2; ++half) {
      const double* weights = window_.Weights().data() + i + 8 * half;
      if constexpr (kPair) {
        const PairTerms a = FrameTerms(magnitudes[0], half, weights);
        const PairTerms b = FrameTerms(magnitudes[1], half, weights);
        const __m512i first = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
        const __m512i second = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
        double* out = terms + kPairLanes * 8 * half;
        _mm512_store_pd(out, _mm512_permutex2var_pd(a.low, first, b.low));
        _mm512_store_pd(out + 8, _mm512_permutex2var_pd(a.low, second, b.low));
        _mm512_store_pd(out + 16, _mm512_permutex2var_pd(a.high, first, b.high));
        _mm512_store_pd(out + 24, _mm512_permutex2var_pd(a.high, second, b.high));
      }
      if constexpr (kOdd) {
        const PairTerms c = FrameTerms(magnitudes[kOddFrame], half, weights);
        double* out = terms + kOddAt + 2 * 8 * half;
        _mm512_store_pd(out, c.low);
        _mm512_store_pd(out + 8, c.high);
      }
    }
  }

  TESSALY_AVX512 void Add(const double* terms) {
    for (std::int32_t s = 0; s < kBlock; ++s) {
      if constexpr (kPair) pair_ = _mm256_add_pd(pair_, _mm256_load_pd(terms + kPairLanes * s));
      if constexpr (kOdd) odd_ = _mm_add_pd(odd_, _mm_load_pd(terms + kOddAt + 2 * s));
    }
  }

  // Sample i of every frame, on its own.
  TESSALY_AVX512 void AddOne(std::int32_t i) {
    if constexpr (kPair) {
      pair_ = _mm256_add_pd(
          pair_, _mm256_set_pd(Term(channels_[3], i, window_), Term(channels_[2], i, window_),
                               Term(channels_[1], i, window_), Term(channels_[0], i, window_)));
    }
    if constexpr (kOdd) {
      odd_ = _mm_add_pd(odd_, _mm_set_pd(Term(channels_[2 * kOddFrame + 1], i, window_),
                                         Term(channels_[2 * kOddFrame], i, window_)));
    }
  }

  // The sums, (left, right) of frame f at lanes[2f] and lanes[2f + 1].
  TESSALY_AVX512 void Store(double* lanes) const {
    if constexpr (kPair) _mm256_storeu_pd(lanes, pair_);
    if constexpr (kOdd) _mm_storeu_pd(lanes + 2 * kOddFrame, odd_);
  }

 private:
  const Channel* channels_;
  const AnalysisWindow& window_;
  __m256d pair_ = _mm256_setzero_pd();
  __m128d odd_ = _mm_setzero_pd();
};

// `kFrames` frames from left and right on, frame f at + f * n: block k + 1 is
// prepared while block k is added.
template <std::int32_t kFrames>
TESSALY_AVX512 void MeasureTogether(const std::int16_t* left, const std::int16_t* right,
                                    const AnalysisWindow& window, Mode11FrameLevels* levels) {
  const std::int32_t n = window.Length();
  Channel channels[2 * kFrames];
  for (std::int32_t f = 0; f < kFrames; ++f) {
    channels[2 * f] = ChannelOf(left + std::int64_t{f} * n, n);
    channels[2 * f + 1] = ChannelOf(right + std::int64_t{f} * n, n);
  }
  LevelChains<kFrames> chains(channels, window);
  alignas(64) double terms[2][LevelChains<kFrames>::kBlockTerms];
  const std::int32_t blocks = n / kBlock;
  if (blocks > 0) chains.Prepare(0, terms[0]);
  for (std::int32_t k = 0; k < blocks; ++k) {
    if (k + 1 < blocks) chains.Prepare(k + 1, terms[(k + 1) & 1]);
    chains.Add(terms[k & 1]);
  }
  for (std::int32_t i = kBlock * blocks; i < n; ++i) chains.AddOne(i);
  double lanes[2 * kFrames];
  chains.Store(lanes);
  const double divisor = static_cast<double>(n);
  for (std::int32_t f = 0; f < kFrames; ++f)
    levels[f] = {lanes[2 * f] / divisor, lanes[2 * f + 1] / divisor};
}

}  // namespace

TESSALY_AVX512 void MeasureMode11FramesAvx512(const std::int16_t* left, const std::int16_t* right,
                                              std::int32_t frames, const AnalysisWindow& window,
                                              Mode11FrameLevels* levels) {
  const std::int64_t n = window.Length();
  // Pairs, and the last three together rather than a pair and a frame alone.
  std::int32_t j = 0;
  for (; frames - j >= 4 || frames - j == 2; j += 2)
    MeasureTogether<2>(left + j * n, right + j * n, window, levels + j);
  if (frames - j == 3) MeasureTogether<3>(left + j * n, right + j * n, window, levels + j);
  if (frames - j == 1) MeasureTogether<1>(left + j * n, right + j * n, window, levels + j);
}

}  // namespace tessaly

#endif
