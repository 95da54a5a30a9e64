// The measures of one mode-10 analysis frame: the correlation of the two
// windowed channels and the window-weighted levels of left, right and their
// difference.
#pragma once

#include <cstdint>

#include "analysis/analysis_window.h"
#include "analysis/instruction_set.h"

namespace tessaly {

struct Mode10FrameMeasures {
  double correlation = 0.0;  // -1..1; 0 when either channel is silent
  double levelLeft = 0.0;
  double levelRight = 0.0;
  double levelDiff = 0.0;
};

// Measures `frames` consecutive frames of n = window.Length() samples each:
// frame j is left[j*n .. j*n+n-1] and the same of right, its measures go to
// measures[j]. The samples are windowed as x' = (x * windowFixed) >> 10 in 16
// bits, the difference channel wraps in 16 bits, the correlation sums are
// exact integers and each level is the sum of |x'[i]| * weights[i], added in
// index order, times 1.0 / n. Every instruction set gives the same bits.
using Mode10FrameKernel = void (*)(const std::int16_t* left, const std::int16_t* right,
                                   std::int32_t frames, const AnalysisWindow& window,
                                   Mode10FrameMeasures* measures);

// The kernel for an instruction set this processor supports.
Mode10FrameKernel Mode10KernelFor(InstructionSet set);

// One frame with the given kernel (by default the fastest this processor has).
Mode10FrameMeasures MeasureMode10Frame(const std::int16_t* left, const std::int16_t* right,
                                       const AnalysisWindow& window);
Mode10FrameMeasures MeasureMode10Frame(const std::int16_t* left, const std::int16_t* right,
                                       const AnalysisWindow& window, Mode10FrameKernel kernel);

// The variants, one per instruction set.
void MeasureMode10FramesScalar(const std::int16_t* left, const std::int16_t* right,
                               std::int32_t frames, const AnalysisWindow& window,
                               Mode10FrameMeasures* measures);
#if defined(TESSALY_X86_KERNELS)
void MeasureMode10FramesSse2(const std::int16_t* left, const std::int16_t* right,
                             std::int32_t frames, const AnalysisWindow& window,
                             Mode10FrameMeasures* measures);
void MeasureMode10FramesAvx2(const std::int16_t* left, const std::int16_t* right,
                             std::int32_t frames, const AnalysisWindow& window,
                             Mode10FrameMeasures* measures);
#endif

}  // namespace tessaly
