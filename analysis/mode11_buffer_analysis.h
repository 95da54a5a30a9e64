// SPDX-License-Identifier: MIT
// Per-frame work of mode 11: DC-free frame levels and one silence event per
// profile whose ceiling both levels stay below.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/analysis_window.h"
#include "analysis/mode11_frame_levels.h"
#include "records/profile_entry.h"
#include "records/silence_event.h"

namespace tessaly {

class Mode11BufferAnalysis {
 public:
  Mode11BufferAnalysis();

  void AnalyzeFrame(const std::int16_t* left, const std::int16_t* right,
                    const AnalysisWindow& window, double blockSeconds,
                    const std::vector<ProfileEntry>& profiles, std::vector<SilenceEvent>& events);
  // Analyses `count` consecutive frames, frame j at left + j*N and right + j*N,
  // in order; the same as `count` calls of AnalyzeFrame.
  void AnalyzeFrames(const std::int16_t* left, const std::int16_t* right, std::int32_t count,
                     const AnalysisWindow& window, double blockSeconds,
                     const std::vector<ProfileEntry>& profiles, std::vector<SilenceEvent>& events);

  // Measures frames with the kernel of `set` (one this processor supports)
  // instead of the fastest one; the results are the same.
  void UseInstructionSet(InstructionSet set);

  // Back to the state of a fresh analyzer, for the next stream.
  void Restart();

  // Frames analysed in this stream; the mode-11 pass derives the recording length from it.
  std::int64_t FrameCount() const;

 private:
  void Apply(const Mode11FrameLevels& levels, double blockSeconds,
             const std::vector<ProfileEntry>& profiles, std::vector<SilenceEvent>& events);

  std::int64_t frameCount_ = 0;
  Mode11FrameKernel kernel_;
};

}  // namespace tessaly
