// SPDX-License-Identifier: MIT
// Mode-10 frame measures with AVX2.
//
// The three level sums of a frame advance together as the lanes (left,
// right, difference, difference) of one packed addition per sample, each in
// index order, so a frame takes at least one addition latency per sample.
// Everything else (taking the samples out of the stereo input, the window,
// the magnitudes and the correlation sums) is integer work sixteen samples
// wide that does not depend on those additions. It runs two blocks ahead of
// them and leaves each sample's magnitudes in a small ring, so the additions
// only wait on each other and the processor works ahead on later blocks
// while they do. Two frames run side by side when the caller has two.
#include "analysis/avx2_lanes.h"
#include "analysis/mode10_frame_measures.h"

#if defined(TESSALY_X86_KERNELS)

#include <algorithm>

namespace tessaly {
namespace {

using namespace avx2;

constexpr std::int32_t kBlock = 16;
// How many blocks the integer work runs ahead of the additions.
constexpr std::int32_t kAhead = 2;
constexpr std::int32_t kRingBlocks = 4;
static_assert(kRingBlocks > kAhead && (kRingBlocks & (kRingBlocks - 1)) == 0);

// The integer sums of the blocks, added to the frame's sums when its vector
// part is done.
struct BlockSums {
  __m256i product;
  __m256i magnitudeProduct;
};

TESSALY_AVX2 inline BlockSums ZeroBlockSums() {
  return {_mm256_setzero_si256(), _mm256_setzero_si256()};
}

// The magnitudes of a block's sixteen samples as 32-bit (left, right,
// difference, difference) lanes: pairs[t] holds sample t in its low half and
// sample t + 8 in its high half.
struct BlockTerms {
  __m256i pairs[8];
};

// The magnitudes of sample s, as four 32-bit lanes.
TESSALY_AVX2 inline __m128i TermsOf(const BlockTerms& terms, std::int32_t s) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(terms.pairs) + 2 * (s % 8) + s / 8);
}

// The integer work of sixteen samples of one frame, taken from their 32
// stereo frames.
TESSALY_AVX2 inline void PrepareBlock(const unsigned char* frames, const std::int16_t* fixed,
                                      BlockSums& sums, BlockTerms& terms) {
  const DecimatedBlock16 samples = DecimateBlock16(frames);
  const __m256i l = samples.left;
  const __m256i r = samples.right;
  const WindowFactors w = FactorsOf(fixed);
  const __m256i wl = Window16(l, w);
  const __m256i wr = Window16(r, w);
  const __m256i wd = Window16(_mm256_sub_epi16(l, r), w);
  // Pairwise sums of two products stay below 2^31 in magnitude, since
  // |x'| <= 32736.
  sums.product = AddSigned64(sums.product, _mm256_madd_epi16(wl, wr));
  const __m256i al = _mm256_abs_epi16(wl);
  const __m256i ar = _mm256_abs_epi16(wr);
  sums.magnitudeProduct = AddSigned64(sums.magnitudeProduct, _mm256_madd_epi16(al, ar));
  const __m256i ad = _mm256_abs_epi16(wd);
  // (left, right, difference, difference) groups of 16 bits: quad j holds
  // samples 2j and 2j + 1 in its low half and 2j + 8 and 2j + 9 in its high
  // half; widening each group to 32 bits then gives the pairs.
  const __m256i leftRightLow = _mm256_unpacklo_epi16(al, ar);
  const __m256i leftRightHigh = _mm256_unpackhi_epi16(al, ar);
  const __m256i diffLow = _mm256_unpacklo_epi16(ad, ad);
  const __m256i diffHigh = _mm256_unpackhi_epi16(ad, ad);
  const __m256i quads[4] = {_mm256_unpacklo_epi32(leftRightLow, diffLow),
                            _mm256_unpackhi_epi32(leftRightLow, diffLow),
                            _mm256_unpacklo_epi32(leftRightHigh, diffHigh),
                            _mm256_unpackhi_epi32(leftRightHigh, diffHigh)};
  const __m256i zero = _mm256_setzero_si256();
  for (std::int32_t j = 0; j < 4; ++j) {
    _mm256_store_si256(&terms.pairs[2 * j], _mm256_unpacklo_epi16(quads[j], zero));
    _mm256_store_si256(&terms.pairs[2 * j + 1], _mm256_unpackhi_epi16(quads[j], zero));
  }
}

// The sixteen samples of a block added to the level sums, in index order;
// `repeatedWeights` holds each weight of the block four times.
TESSALY_AVX2 inline __m256d AddBlock(__m256d levels, const BlockTerms& terms,
                                     const double* repeatedWeights) {
  for (std::int32_t s = 0; s < kBlock; ++s) {
    const __m256d term =
        _mm256_mul_pd(_mm256_cvtepi32_pd(TermsOf(terms, s)),
                      _mm256_loadu_pd(repeatedWeights + AnalysisWindow::kWeightRepeats * s));
    levels = _mm256_add_pd(levels, term);
  }
  return levels;
}

// One frame's way through its blocks: the integer work of block k + kAhead
// goes into the ring while block k is added.
class BlockPipeline {
 public:
  TESSALY_AVX2 BlockPipeline(DecimatedStereo samples, std::int32_t first,
                             const AnalysisWindow& window, __m256d levels, BlockTerms* ring)
      : ring_(ring),
        samples_(samples),
        fixed_(window.Fixed16().data() + first),
        repeated_(window.RepeatedWeights().data() +
                  AnalysisWindow::kWeightRepeats * std::int64_t{first}),
        sums_(ZeroBlockSums()),
        levels_(levels) {}

  TESSALY_AVX2 void Prepare(std::int32_t k) {
    PrepareBlock(samples_.FrameOf(kBlock * k), fixed_ + kBlock * k, sums_,
                 ring_[k & (kRingBlocks - 1)]);
  }
  TESSALY_AVX2 void Add(std::int32_t k) {
    levels_ = AddBlock(levels_, ring_[k & (kRingBlocks - 1)],
                       repeated_ + AnalysisWindow::kWeightRepeats * kBlock * k);
  }

  // Hands the vector part back to the frame's sums.
  TESSALY_AVX2 void Settle(Mode10FrameSums& sums) const {
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, levels_);
    sums.SetLevels(lanes[0], lanes[1], lanes[2]);
    sums.AddProducts(SumLanes64(sums_.product), SumLanes64(sums_.magnitudeProduct));
  }

 private:
  // kRingBlocks blocks, kept out of the object so that its sums can stay in
  // registers.
  BlockTerms* ring_;
  DecimatedStereo samples_;
  const std::int16_t* fixed_;
  const double* repeated_;
  BlockSums sums_;
  __m256d levels_;
};

// Runs `blocks` blocks through each of the pipelines, interleaved.
template <typename... Pipelines>
TESSALY_AVX2 inline void RunBlocks(std::int32_t blocks, Pipelines&... pipelines) {
  const std::int32_t ahead = std::min(kAhead, blocks);
  for (std::int32_t k = 0; k < ahead; ++k) (pipelines.Prepare(k), ...);
  std::int32_t k = 0;
  for (; k + kAhead < blocks; ++k) {
    (pipelines.Prepare(k + kAhead), ...);
    (pipelines.Add(k), ...);
  }
  for (; k < blocks; ++k) (pipelines.Add(k), ...);
}

TESSALY_AVX2 inline __m256d LevelsOf(const Mode10FrameSums& sums) {
  return _mm256_set_pd(sums.LevelDiff(), sums.LevelDiff(), sums.LevelRight(), sums.LevelLeft());
}

// Two whole frames, a and b, their chains interleaved.
TESSALY_AVX2 void MeasureTwo(DecimatedStereo a, DecimatedStereo b, const AnalysisWindow& window,
                             Mode10FrameMeasures* measures) {
  const std::int32_t n = window.Length();
  alignas(32) BlockTerms ringA[kRingBlocks];
  alignas(32) BlockTerms ringB[kRingBlocks];
  BlockPipeline pipelineA(a, 0, window, _mm256_setzero_pd(), ringA);
  BlockPipeline pipelineB(b, 0, window, _mm256_setzero_pd(), ringB);
  const std::int32_t blocks = n / kBlock;
  RunBlocks(blocks, pipelineA, pipelineB);
  Mode10FrameSums sumsA;
  Mode10FrameSums sumsB;
  pipelineA.Settle(sumsA);
  pipelineB.Settle(sumsB);
  for (std::int32_t i = kBlock * blocks; i < n; ++i) {
    sumsA.AddSample(a.Left(i), a.Right(i), i, window);
    sumsB.AddSample(b.Left(i), b.Right(i), i, window);
  }
  measures[0] = sumsA.Measures(n);
  measures[1] = sumsB.Measures(n);
}

}  // namespace

TESSALY_AVX2 void AddMode10SamplesAvx2(DecimatedStereo samples, std::int32_t first,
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
  alignas(32) BlockTerms ring[kRingBlocks];
  BlockPipeline pipeline(samples, first, window, LevelsOf(sums), ring);
  RunBlocks(blocks, pipeline);
  pipeline.Settle(sums);
  for (std::int32_t i = kBlock * blocks; i < count; ++i)
    sums.AddSample(samples.Left(i), samples.Right(i), first + i, window);
}

TESSALY_AVX2 void MeasureMode10FramesAvx2(DecimatedStereo samples, std::int32_t frames,
                                          const AnalysisWindow& window,
                                          Mode10FrameMeasures* measures) {
  const std::int32_t n = window.Length();
  std::int32_t j = 0;
  for (; j + 2 <= frames; j += 2) {
    const DecimatedStereo a = samples.From(std::int64_t{j} * n);
    MeasureTwo(a, a.From(n), window, measures + j);
  }
  if (j < frames) {
    Mode10FrameSums sums;
    AddMode10SamplesAvx2(samples.From(std::int64_t{j} * n), 0, n, window, sums);
    measures[j] = sums.Measures(n);
  }
}

}  // namespace tessaly

#endif
