// SPDX-License-Identifier: MIT
// The measures of one mode-10 analysis frame: the correlation of the two
// windowed channels and the window-weighted levels of left, right and their
// difference.
//
// The kernels read the interleaved stereo input itself (every second stereo
// frame is a sample), so that taking the samples apart is part of the same
// loop as the sums, and a frame can be measured in pieces as its buffers
// arrive: every sum goes on in index order, so the pieces give the bits of
// the whole frame.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "analysis/analysis_window.h"
#include "analysis/instruction_set.h"
#include "analysis/stereo_decimation.h"

namespace tessaly {

struct Mode10FrameMeasures {
  double correlation = 0.0;  // -1..1; 0 when either channel is silent
  double levelLeft = 0.0;
  double levelRight = 0.0;
  double levelDiff = 0.0;
};

// The samples are windowed as x' = (x * windowFixed) >> 10 in 16 bits, the
// difference channel wraps in 16 bits, the correlation sums are exact
// integers and each level is the sum of |x'[i]| * weights[i], added in index
// order, times 1.0 / n.
class Mode10FrameSums {
 public:
  // Adds sample i of the frame, the last one added being i - 1.
  void AddSample(std::int16_t left, std::int16_t right, std::int32_t i,
                 const AnalysisWindow& window) {
    const std::int16_t fixed = window.Fixed16()[static_cast<std::size_t>(i)];
    const double weight = window.Weights()[static_cast<std::size_t>(i)];
    const std::int32_t l = WindowSample(left, fixed);
    const std::int32_t r = WindowSample(right, fixed);
    const std::int32_t d = WindowSample(WrappedDifference(left, right), fixed);
    product_ += l * r;
    magnitudeProduct_ += std::abs(l) * std::abs(r);
    levelLeft_ += static_cast<double>(std::abs(l)) * weight;
    levelRight_ += static_cast<double>(std::abs(r)) * weight;
    levelDiff_ += static_cast<double>(std::abs(d)) * weight;
  }

  // For the vector kernels, which keep the sums in registers between these.
  void AddProducts(std::int64_t product, std::int64_t magnitudeProduct) {
    product_ += product;
    magnitudeProduct_ += magnitudeProduct;
  }
  double LevelLeft() const { return levelLeft_; }
  double LevelRight() const { return levelRight_; }
  double LevelDiff() const { return levelDiff_; }
  void SetLevels(double left, double right, double diff) {
    levelLeft_ = left;
    levelRight_ = right;
    levelDiff_ = diff;
  }

  // The measures of a frame of n samples, all added.
  Mode10FrameMeasures Measures(std::int32_t n) const {
    const double inverseFrameLength = 1.0 / n;
    Mode10FrameMeasures measures;
    measures.correlation = magnitudeProduct_ == 0 ? 0.0
                                                  : static_cast<double>(product_) /
                                                        static_cast<double>(magnitudeProduct_);
    measures.levelLeft = levelLeft_ * inverseFrameLength;
    measures.levelRight = levelRight_ * inverseFrameLength;
    measures.levelDiff = levelDiff_ * inverseFrameLength;
    return measures;
  }

 private:
  static std::int32_t WindowSample(std::int16_t x, std::int16_t fixed) {
    return static_cast<std::int16_t>((std::int32_t{x} * fixed) >> 10);
  }
  // The 16-bit difference of two samples, wrapping rather than saturating.
  static std::int16_t WrappedDifference(std::int16_t left, std::int16_t right) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint16_t>(left) -
                                                                static_cast<std::uint16_t>(right)));
  }

  std::int64_t product_ = 0;
  std::int64_t magnitudeProduct_ = 0;
  double levelLeft_ = 0.0;
  double levelRight_ = 0.0;
  double levelDiff_ = 0.0;
};

// Adds samples first .. first + count - 1 of a frame to `sums`: sample
// first + k is sample k of `samples`.
using Mode10AddSamples = void (*)(DecimatedStereo samples, std::int32_t first, std::int32_t count,
                                  const AnalysisWindow& window, Mode10FrameSums& sums);
// Measures `frames` whole frames of n = window.Length() samples one after
// the other in `samples` (frame j from sample j * n on) into measures[j].
using Mode10MeasureFrames = void (*)(DecimatedStereo samples, std::int32_t frames,
                                     const AnalysisWindow& window, Mode10FrameMeasures* measures);

// Both entry points of one instruction set; every instruction set gives the
// same bits.
struct Mode10FrameKernel {
  Mode10AddSamples addSamples;
  Mode10MeasureFrames measureFrames;
};

// The kernel for an instruction set this processor supports.
Mode10FrameKernel Mode10KernelFor(InstructionSet set);

// One whole frame with the given kernel (by default the fastest this
// processor has).
Mode10FrameMeasures MeasureMode10Frame(DecimatedStereo samples, const AnalysisWindow& window);
Mode10FrameMeasures MeasureMode10Frame(DecimatedStereo samples, const AnalysisWindow& window,
                                       const Mode10FrameKernel& kernel);

// The variants, one per instruction set.
void AddMode10SamplesScalar(DecimatedStereo samples, std::int32_t first, std::int32_t count,
                            const AnalysisWindow& window, Mode10FrameSums& sums);
#if defined(TESSALY_X86_KERNELS)
void AddMode10SamplesSse2(DecimatedStereo samples, std::int32_t first, std::int32_t count,
                          const AnalysisWindow& window, Mode10FrameSums& sums);
void AddMode10SamplesAvx2(DecimatedStereo samples, std::int32_t first, std::int32_t count,
                          const AnalysisWindow& window, Mode10FrameSums& sums);
// Two frames at a time, their sums interleaved.
void MeasureMode10FramesAvx2(DecimatedStereo samples, std::int32_t frames,
                             const AnalysisWindow& window, Mode10FrameMeasures* measures);
void AddMode10SamplesAvx512(DecimatedStereo samples, std::int32_t first, std::int32_t count,
                            const AnalysisWindow& window, Mode10FrameSums& sums);
void MeasureMode10FramesAvx512(DecimatedStereo samples, std::int32_t frames,
                               const AnalysisWindow& window, Mode10FrameMeasures* measures);
#endif

}  // namespace tessaly
