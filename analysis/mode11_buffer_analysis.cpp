// SPDX-License-Identifier: MIT
#include "analysis/mode11_buffer_analysis.h"

#include <algorithm>
#include <array>

namespace tessaly {

Mode11BufferAnalysis::Mode11BufferAnalysis() : kernel_(Mode11KernelFor(DetectInstructionSet())) {}

void Mode11BufferAnalysis::UseInstructionSet(InstructionSet set) {
  kernel_ = Mode11KernelFor(set);
}

void Mode11BufferAnalysis::AnalyzeFrame(const std::int16_t* left, const std::int16_t* right,
                                        const AnalysisWindow& window, double blockSeconds,
                                        const std::vector<ProfileEntry>& profiles,
                                        std::vector<SilenceEvent>& events) {
  AnalyzeFrames(left, right, 1, window, blockSeconds, profiles, events);
}

void Mode11BufferAnalysis::AnalyzeFrames(const std::int16_t* left, const std::int16_t* right,
                                         std::int32_t count, const AnalysisWindow& window,
                                         double blockSeconds,
                                         const std::vector<ProfileEntry>& profiles,
                                         std::vector<SilenceEvent>& events) {
  const std::int64_t n = window.Length();
  if (n <= 0) {
    // Without a window every frame counts, with both levels 0.
    for (std::int32_t j = 0; j < count; ++j) Apply({}, blockSeconds, profiles, events);
    return;
  }
  // The levels of a frame do not depend on the state, so a few frames are
  // measured together (their sums overlap) and then applied in order.
  constexpr std::int32_t kTogether = 6;
  std::array<Mode11FrameLevels, kTogether> levels;
  for (std::int32_t first = 0; first < count; first += kTogether) {
    const std::int32_t frames = std::min(kTogether, count - first);
    kernel_(left + first * n, right + first * n, frames, window, levels.data());
    for (std::int32_t j = 0; j < frames; ++j) {
      Apply(levels[static_cast<std::size_t>(j)], blockSeconds, profiles, events);
    }
  }
}

void Mode11BufferAnalysis::Apply(const Mode11FrameLevels& levels, double blockSeconds,
                                 const std::vector<ProfileEntry>& profiles,
                                 std::vector<SilenceEvent>& events) {
  ++frameCount_;
  // An event is stamped with the end of its frame.
  const double time = static_cast<double>(frameCount_) * blockSeconds;
  for (const ProfileEntry& profile : profiles) {
    if (levels.left < profile.levelCeiling && levels.right < profile.levelCeiling) {
      events.push_back({time, profile.id});
    }
  }
}

void Mode11BufferAnalysis::Restart() {
  frameCount_ = 0;
}

std::int64_t Mode11BufferAnalysis::FrameCount() const {
  return frameCount_;
}

}  // namespace tessaly
