// SPDX-License-Identifier: MIT
#include "analysis/mode11_frame_levels.h"

#include <cstdlib>

namespace tessaly {
namespace {

std::int32_t TruncatedMean(const std::int16_t* samples, std::int32_t n) {
  std::int32_t sum = 0;
  for (std::int32_t i = 0; i < n; ++i) sum += samples[i];
  return sum / n;  // C++ division truncates toward zero, as the level scale requires
}

double WeightedSum(const std::int16_t* samples, const AnalysisWindow& window) {
  const std::int32_t n = window.Length();
  const std::int16_t* fixed = window.Fixed16().data();
  const double* weights = window.Weights().data();
  const std::int32_t mean = TruncatedMean(samples, n);
  double sum = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto centred = static_cast<std::int16_t>(std::int32_t{samples[i]} - mean);
    const auto windowed =
        static_cast<std::int16_t>((std::int32_t{centred} * std::int32_t{fixed[i]}) >> 10);
    sum += std::abs(std::int32_t{windowed}) * weights[i];
  }
  return sum;
}

}  // namespace

void MeasureMode11FramesScalar(const std::int16_t* left, const std::int16_t* right,
                               std::int32_t frames, const AnalysisWindow& window,
                               Mode11FrameLevels* levels) {
  const std::int32_t n = window.Length();
  const double divisor = static_cast<double>(n);
  for (std::int32_t j = 0; j < frames; ++j) {
    const std::int64_t first = std::int64_t{j} * n;
    levels[j] = {WeightedSum(left + first, window) / divisor,
                 WeightedSum(right + first, window) / divisor};
  }
}

Mode11FrameKernel Mode11KernelFor(InstructionSet set) {
  switch (set) {
#if defined(TESSALY_X86_KERNELS)
    case InstructionSet::kAvx512:
      return &MeasureMode11FramesAvx512;
    case InstructionSet::kAvx2:
      return &MeasureMode11FramesAvx2;
    case InstructionSet::kSse2:
      return &MeasureMode11FramesSse2;
#endif
    default:
      return &MeasureMode11FramesScalar;
  }
}

}  // namespace tessaly
