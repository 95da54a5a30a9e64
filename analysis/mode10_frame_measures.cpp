// SPDX-License-Identifier: MIT
#include "analysis/mode10_frame_measures.h"

namespace tessaly {
namespace {

// Whole frames one at a time, each from fresh sums.
template <Mode10AddSamples addSamples>
void MeasureFramesOneByOne(DecimatedStereo samples, std::int32_t frames,
                           const AnalysisWindow& window, Mode10FrameMeasures* measures) {
  const std::int32_t n = window.Length();
  for (std::int32_t j = 0; j < frames; ++j) {
    Mode10FrameSums sums;
    addSamples(samples.From(std::int64_t{j} * n), 0, n, window, sums);
    measures[j] = sums.Measures(n);
  }
}

}  // namespace

void AddMode10SamplesScalar(DecimatedStereo samples, std::int32_t first, std::int32_t count,
                            const AnalysisWindow& window, Mode10FrameSums& sums) {
  for (std::int32_t k = 0; k < count; ++k)
    sums.AddSample(samples.Left(k), samples.Right(k), first + k, window);
}

Mode10FrameKernel Mode10KernelFor(InstructionSet set) {
  switch (set) {
#if defined(TESSALY_X86_KERNELS)
    case InstructionSet::kAvx512:
      return {&AddMode10SamplesAvx512, &MeasureMode10FramesAvx512};
    case InstructionSet::kAvx2:
      return {&AddMode10SamplesAvx2, &MeasureMode10FramesAvx2};
    case InstructionSet::kSse2:
      return {&AddMode10SamplesSse2, &MeasureFramesOneByOne<&AddMode10SamplesSse2>};
#endif
    default:
      return {&AddMode10SamplesScalar, &MeasureFramesOneByOne<&AddMode10SamplesScalar>};
  }
}

Mode10FrameMeasures MeasureMode10Frame(DecimatedStereo samples, const AnalysisWindow& window,
                                       const Mode10FrameKernel& kernel) {
  Mode10FrameMeasures measures;
  if (window.Length() > 0) kernel.measureFrames(samples, 1, window, &measures);
  return measures;
}

Mode10FrameMeasures MeasureMode10Frame(DecimatedStereo samples, const AnalysisWindow& window) {
  return MeasureMode10Frame(samples, window, Mode10KernelFor(DetectInstructionSet()));
}

}  // namespace tessaly
