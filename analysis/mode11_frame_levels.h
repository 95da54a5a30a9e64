// SPDX-License-Identifier: MIT
// The two levels of one mode-11 analysis frame: each channel's mean is
// removed (truncated toward zero, in 16-bit arithmetic that wraps), the
// fixed-point window applied, and |x'[i]| * weights[i] added to a running
// double sum in index order, which is then divided by n.
#pragma once

#include <cstdint>

#include "analysis/analysis_window.h"
#include "analysis/instruction_set.h"

namespace tessaly {

struct Mode11FrameLevels {
  double left = 0.0;
  double right = 0.0;
};

// Measures `frames` consecutive frames of n = window.Length() samples each:
// frame j is left[j*n .. j*n+n-1] and the same of right, its levels go to
// levels[j]. Every instruction set gives the same bits.
using Mode11FrameKernel = void (*)(const std::int16_t* left, const std::int16_t* right,
                                   std::int32_t frames, const AnalysisWindow& window,
                                   Mode11FrameLevels* levels);

// The kernel for an instruction set this processor supports.
Mode11FrameKernel Mode11KernelFor(InstructionSet set);

// The variants, one per instruction set.
void MeasureMode11FramesScalar(const std::int16_t* left, const std::int16_t* right,
                               std::int32_t frames, const AnalysisWindow& window,
                               Mode11FrameLevels* levels);
#if defined(TESSALY_X86_KERNELS)
void MeasureMode11FramesSse2(const std::int16_t* left, const std::int16_t* right,
                             std::int32_t frames, const AnalysisWindow& window,
                             Mode11FrameLevels* levels);
void MeasureMode11FramesAvx2(const std::int16_t* left, const std::int16_t* right,
                             std::int32_t frames, const AnalysisWindow& window,
                             Mode11FrameLevels* levels);
void MeasureMode11FramesAvx512(const std::int16_t* left, const std::int16_t* right,
                               std::int32_t frames, const AnalysisWindow& window,
                               Mode11FrameLevels* levels);
#endif

}  // namespace tessaly
