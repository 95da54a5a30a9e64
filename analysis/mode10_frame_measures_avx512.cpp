// SPDX-License-Identifier: MIT
// Mode-10 frame measures with AVX-512.
//
// As in the AVX2 kernel, the three level sums of a frame advance together as
// the lanes (left, right, difference, difference) of one packed addition per
// sample, each in index order, and everything else runs ahead of those
// additions. Here the ahead work also finishes each sample's terms: the
// magnitudes are converted and weighted eight samples of a channel at a time
// and then laid out per sample, so the additions read finished terms. Two or
// three frames run side by side when the caller has them.
#include "analysis/avx512_lanes.h"
#include "analysis/mode10_frame_measures.h"

#if defined(TESSALY_X86_KERNELS)

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tessaly {
namespace {

using namespace avx512;

constexpr std::int32_t kBlock = 16;
// The lanes of one sample's terms: left, right, difference, difference.
constexpr std::int32_t kLanes = 4;
constexpr std::int32_t kAhead = 1;
constexpr std::int32_t kRingBlocks = 2;
static_assert(kRingBlocks > kAhead && (kRingBlocks & (kRingBlocks - 1)) == 0);

// The correlation sums of the blocks, added to the frame's sums when its
// vector part is done. Each product is biased by 2^30 to make it
// non-negative and added to 64-bit lanes as it stands, two to a lane, with
// the upper one also added on its own: the lane sums less (2^32 - 1) times
// the upper sums are then the sums of both, in arithmetic modulo 2^64,
// which is exact as the true sums are far smaller. This takes three
// instructions per product register rather than five for widening.
struct BlockSums {
  __m512i biased;
  __m512i biasedUpper;
  __m512i magnitude;
  __m512i magnitudeUpper;
  std::int64_t samples;
};

TESSALY_AVX512 inline void AddPairs(__m512i& lanes, __m512i& upper, __m512i values) {
  lanes = _mm512_add_epi64(lanes, values);
  upper = _mm512_add_epi64(upper, _mm512_srli_epi64(values, 32));
}

// Unsigned, lane by lane: the sums wrap by design.
TESSALY_AVX512 inline std::uint64_t SumLanes(__m512i lanes) {
  alignas(64) std::uint64_t values[8];
  _mm512_store_si512(values, lanes);
  std::uint64_t sum = 0;
  for (const std::uint64_t value : values) sum += value;
  return sum;
}

TESSALY_AVX512 inline std::uint64_t SumOfPairs(__m512i lanes, __m512i upper) {
  return SumLanes(lanes) - SumLanes(upper) * 0xFFFFFFFFu;
}

constexpr std::int64_t kProductBias = std::int64_t{1} << 30;

// The terms of a block's sixteen samples, sample s in terms[4s .. 4s + 3].
struct alignas(64) BlockTerms {
  double terms[kBlock * kLanes];
};

// Lays out the terms of eight samples (one register per channel) as four
// registers of two samples each, (l, r, d, d) per sample.
TESSALY_AVX512 inline void StoreSampleTerms(__m512d left, __m512d right, __m512d diff,
                                            double* out) {
  const __m512d lowPairs =
      _mm512_permutex2var_pd(left, _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11), right);
  const __m512d highPairs =
      _mm512_permutex2var_pd(left, _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15), right);
  const __m512i samples01 = _mm512_setr_epi64(0, 1, 8, 8, 2, 3, 9, 9);
  const __m512i samples23 = _mm512_setr_epi64(4, 5, 10, 10, 6, 7, 11, 11);
  const __m512i samples45 = _mm512_setr_epi64(0, 1, 12, 12, 2, 3, 13, 13);
  const __m512i samples67 = _mm512_setr_epi64(4, 5, 14, 14, 6, 7, 15, 15);
  _mm512_store_pd(out, _mm512_permutex2var_pd(lowPairs, samples01, diff));
  _mm512_store_pd(out + 8, _mm512_permutex2var_pd(lowPairs, samples23, diff));
  _mm512_store_pd(out + 16, _mm512_permutex2var_pd(highPairs, samples45, diff));
  _mm512_store_pd(out + 24, _mm512_permutex2var_pd(highPairs, samples67, diff));
}

// The integer work and the terms of sixteen samples of one frame, taken from
// their 32 stereo frames.
TESSALY_AVX512 inline void PrepareBlock(const unsigned char* frames, const std::int16_t* fixed,
                                        const double* weights, BlockSums& sums, BlockTerms& terms) {
  const DecimatedBlock16 samples = DecimateBlock16(frames);
  const __m512i w = Load16(fixed);
  const __m512i wl = Window(samples.left, w);
  const __m512i wr = Window(samples.right, w);
  const __m512i wd = Window(Wrap16(_mm512_sub_epi32(samples.left, samples.right)), w);
  // Each product stays below 2^30 in magnitude, since |x'| <= 32736, and
  // |l| * |r| is |l * r|.
  const __m512i product = _mm512_mullo_epi32(wl, wr);
  AddPairs(sums.biased, sums.biasedUpper,
           _mm512_add_epi32(product, _mm512_set1_epi32(static_cast<std::int32_t>(kProductBias))));
  AddPairs(sums.magnitude, sums.magnitudeUpper, _mm512_abs_epi32(product));
  sums.samples += kBlock;
  const __m512i al = _mm512_abs_epi32(wl);
  const __m512i ar = _mm512_abs_epi32(wr);
  const __m512i ad = _mm512_abs_epi32(wd);
  for (std::int32_t half = 0; half < 2; ++half) {
    const double* w8 = weights + 8 * half;
    StoreSampleTerms(Terms8(al, half == 1, w8), Terms8(ar, half == 1, w8),
                     Terms8(ad, half == 1, w8), terms.terms + 8 * kLanes * half);
  }
}

TESSALY_AVX512 inline __m256d AddBlock(__m256d levels, const BlockTerms& terms) {
  for (std::int32_t s = 0; s < kBlock; ++s)
    levels = _mm256_add_pd(levels, _mm256_load_pd(terms.terms + kLanes * s));
  return levels;
}

// One frame's way through its blocks: block k + kAhead is prepared into the
// ring while block k is added.
class BlockPipeline {
 public:
  TESSALY_AVX512 BlockPipeline(DecimatedStereo samples, std::int32_t first,
                               const AnalysisWindow& window, __m256d levels, BlockTerms* ring)
      : ring_(ring),
        samples_(samples),
        fixed_(window.Fixed16().data() + first),
        weights_(window.Weights().data() + first),
        sums_{_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(),
              _mm512_setzero_si512(), 0},
        levels_(levels) {}

  TESSALY_AVX512 void Prepare(std::int32_t k) {
    PrepareBlock(samples_.FrameOf(kBlock * k), fixed_ + kBlock * k, weights_ + kBlock * k, sums_,
                 ring_[k & (kRingBlocks - 1)]);
  }
  TESSALY_AVX512 void Add(std::int32_t k) {
    levels_ = AddBlock(levels_, ring_[k & (kRingBlocks - 1)]);
  }

  // Hands the vector part back to the frame's sums.
  TESSALY_AVX512 void Settle(Mode10FrameSums& sums) const {
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, levels_);
    sums.SetLevels(lanes[0], lanes[1], lanes[2]);
    const std::uint64_t biased = SumOfPairs(sums_.biased, sums_.biasedUpper);
    sums.AddProducts(static_cast<std::int64_t>(biased) - sums_.samples * kProductBias,
                     static_cast<std::int64_t>(SumOfPairs(sums_.magnitude, sums_.magnitudeUpper)));
  }

 private:
  BlockTerms* ring_;
  DecimatedStereo samples_;
  const std::int16_t* fixed_;
  const double* weights_;
  BlockSums sums_;
  __m256d levels_;
};

template <typename... Pipelines>
TESSALY_AVX512 inline void RunBlocks(std::int32_t blocks, Pipelines&... pipelines) {
  const std::int32_t ahead = std::min(kAhead, blocks);
  for (std::int32_t k = 0; k < ahead; ++k) (pipelines.Prepare(k), ...);
  std::int32_t k = 0;
  for (; k + kAhead < blocks; ++k) {
    (pipelines.Prepare(k + kAhead), ...);
    (pipelines.Add(k), ...);
  }
  for (; k < blocks; ++k) (pipelines.Add(k), ...);
}

TESSALY_AVX512 inline __m256d LevelsOf(const Mode10FrameSums& sums) {
  return _mm256_set_pd(sums.LevelDiff(), sums.LevelDiff(), sums.LevelRight(), sums.LevelLeft());
}

// Whole frames side by side, frame f from sample f * n of `samples`, their
// chains interleaved.
template <std::size_t... kFrame>
TESSALY_AVX512 void MeasureTogether(DecimatedStereo samples, const AnalysisWindow& window,
                                    Mode10FrameMeasures* measures,
                                    std::index_sequence<kFrame...> /*frames*/) {
  const std::int32_t n = window.Length();
  BlockTerms rings[sizeof...(kFrame)][kRingBlocks];
  const DecimatedStereo frames[] = {samples.From(std::int64_t{n} * kFrame)...};
  BlockPipeline pipelines[] = {
      BlockPipeline(frames[kFrame], 0, window, _mm256_setzero_pd(), rings[kFrame])...};
  const std::int32_t blocks = n / kBlock;
  RunBlocks(blocks, pipelines[kFrame]...);
  Mode10FrameSums sums[sizeof...(kFrame)];
  (pipelines[kFrame].Settle(sums[kFrame]), ...);
  for (std::int32_t i = kBlock * blocks; i < n; ++i)
    (sums[kFrame].AddSample(frames[kFrame].Left(i), frames[kFrame].Right(i), i, window), ...);
  ((measures[kFrame] = sums[kFrame].Measures(n)), ...);
}

}  // namespace

TESSALY_AVX512 void AddMode10SamplesAvx512(DecimatedStereo samples, std::int32_t first,
                                           std::int32_t count, const AnalysisWindow& window,
                                           Mode10FrameSums& sums) {
  std::int32_t blocks = count / kBlock;
  // The vector loads also read the partner of a block's last sample.
  if (blocks > 0 && !samples.HasWithPartners(0, std::int64_t{kBlock} * blocks)) --blocks;
  // Short pieces (small buffers) skip the vector set-up and hand-back.
  if (blocks == 0) {
    for (std::int32_t i = 0; i < count; ++i)
      sums.AddSample(samples.Left(i), samples.Right(i), first + i, window);
    return;
  }
  BlockTerms ring[kRingBlocks];
  BlockPipeline pipeline(samples, first, window, LevelsOf(sums), ring);
  RunBlocks(blocks, pipeline);
  pipeline.Settle(sums);
  for (std::int32_t i = kBlock * blocks; i < count; ++i)
    sums.AddSample(samples.Left(i), samples.Right(i), first + i, window);
}

TESSALY_AVX512 void MeasureMode10FramesAvx512(DecimatedStereo samples, std::int32_t frames,
                                              const AnalysisWindow& window,
                                              Mode10FrameMeasures* measures) {
  const std::int32_t n = window.Length();
  // Pairs, and the last three together rather than a pair and a frame alone.
  std::int32_t j = 0;
  for (; frames - j >= 4 || frames - j == 2; j += 2)
    MeasureTogether(samples.From(std::int64_t{j} * n), window, measures + j,
                    std::make_index_sequence<2>());
  if (frames - j == 3) {
    MeasureTogether(samples.From(std::int64_t{j} * n), window, measures + j,
                    std::make_index_sequence<3>());
  }
  if (frames - j == 1) {
    Mode10FrameSums sums;
    AddMode10SamplesAvx512(samples.From(std::int64_t{j} * n), 0, n, window, sums);
    measures[j] = sums.Measures(n);
  }
}

}  // namespace tessaly

#endif
