#include "analysis/mode10_frame_measures.h"

#include <cstdlib>

namespace tessaly {
namespace {

// The 16-bit difference of two samples, wrapping rather than saturating.
std::int16_t WrappedDifference(std::int16_t left, std::int16_t right) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint16_t>(left) -
                                                              static_cast<std::uint16_t>(right)));
}

std::int32_t WindowSample(std::int16_t x, std::int16_t fixed) {
  return static_cast<std::int16_t>((std::int32_t{x} * fixed) >> 10);
}

Mode10FrameMeasures MeasureOneFrame(const std::int16_t* left, const std::int16_t* right,
                                    const AnalysisWindow& window) {
  const std::int32_t n = window.Length();
  const std::int16_t* fixed = window.Fixed16().data();
  const double* weights = window.Weights().data();
  std::int64_t product = 0;
  std::int64_t magnitudeProduct = 0;
  double sumLeft = 0.0;
  double sumRight = 0.0;
  double sumDiff = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t l = WindowSample(left[i], fixed[i]);
    const std::int32_t r = WindowSample(right[i], fixed[i]);
    const std::int32_t d = WindowSample(WrappedDifference(left[i], right[i]), fixed[i]);
    product += l * r;
    magnitudeProduct += std::abs(l) * std::abs(r);
    sumLeft += static_cast<double>(std::abs(l)) * weights[i];
    sumRight += static_cast<double>(std::abs(r)) * weights[i];
    sumDiff += static_cast<double>(std::abs(d)) * weights[i];
  }
  const double inverseFrameLength = 1.0 / n;
  Mode10FrameMeasures measures;
  measures.correlation = magnitudeProduct == 0
                             ? 0.0
                             : static_cast<double>(product) / static_cast<double>(magnitudeProduct);
  measures.levelLeft = sumLeft * inverseFrameLength;
  measures.levelRight = sumRight * inverseFrameLength;
  measures.levelDiff = sumDiff * inverseFrameLength;
  return measures;
}

}  // namespace

void MeasureMode10FramesScalar(const std::int16_t* left, const std::int16_t* right,
                               std::int32_t frames, const AnalysisWindow& window,
                               Mode10FrameMeasures* measures) {
  const std::int32_t n = window.Length();
  for (std::int32_t j = 0; j < frames; ++j) {
    measures[j] = MeasureOneFrame(left + std::int64_t{j} * n, right + std::int64_t{j} * n, window);
  }
}

Mode10FrameKernel Mode10KernelFor(InstructionSet set) {
  switch (set) {
#if defined(TESSALY_X86_KERNELS)
    case InstructionSet::kAvx2:
      return &MeasureMode10FramesAvx2;
    case InstructionSet::kSse2:
      return &MeasureMode10FramesSse2;
#endif
    default:
      return &MeasureMode10FramesScalar;
  }
}

Mode10FrameMeasures MeasureMode10Frame(const std::int16_t* left, const std::int16_t* right,
                                       const AnalysisWindow& window, Mode10FrameKernel kernel) {
  Mode10FrameMeasures measures;
  if (window.Length() > 0) kernel(left, right, 1, window, &measures);
  return measures;
}

Mode10FrameMeasures MeasureMode10Frame(const std::int16_t* left, const std::int16_t* right,
                                       const AnalysisWindow& window) {
  return MeasureMode10Frame(left, right, window, Mode10KernelFor(DetectInstructionSet()));
}

}  // namespace tessaly
