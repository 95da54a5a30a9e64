#include "analysis/mode11_buffer_analysis.h"

#include <cstdlib>

namespace tessaly {
namespace {

// Removes the frame's mean in place into `centred`. The mean truncates toward
// zero and the difference wraps in 16 bits, as the level scale requires.
void RemoveMean(const std::int16_t* samples, std::int16_t* centred, std::int32_t n) {
  std::int32_t sum = 0;
  for (std::int32_t i = 0; i < n; ++i) sum += samples[i];
  const std::int32_t mean = sum / n;
  for (std::int32_t i = 0; i < n; ++i) {
    centred[i] = static_cast<std::int16_t>(std::int32_t{samples[i]} - mean);
  }
}

}  // namespace

void Mode11BufferAnalysis::AnalyzeFrame(const std::int16_t* left, const std::int16_t* right,
                                        const AnalysisWindow& window, double blockSeconds,
                                        const std::vector<ProfileEntry>& profiles,
                                        std::vector<SilenceEvent>& events) {
  const FrameLevels levels = Measure(left, right, window);
  ++frameCount_;
  // An event is stamped with the end of its frame.
  const double time = static_cast<double>(frameCount_) * blockSeconds;
  for (const ProfileEntry& profile : profiles) {
    if (levels.left < profile.levelCeiling && levels.right < profile.levelCeiling) {
      events.push_back({time, profile.id});
    }
  }
}

Mode11BufferAnalysis::FrameLevels Mode11BufferAnalysis::Measure(const std::int16_t* left,
                                                                const std::int16_t* right,
                                                                const AnalysisWindow& window) {
  const std::int32_t n = window.Length();
  if (n <= 0) return {};
  const auto size = static_cast<std::size_t>(n);
  if (windowedLeft_.size() != size) {
    windowedLeft_.assign(size, 0);
    windowedRight_.assign(size, 0);
  }
  std::int16_t* windowedLeft = windowedLeft_.data();
  std::int16_t* windowedRight = windowedRight_.data();
  // Centre into the working arrays, then window them in place.
  RemoveMean(left, windowedLeft, n);
  RemoveMean(right, windowedRight, n);
  const std::int32_t* fixed = window.Fixed().data();
  ApplyFixedWindow(windowedLeft, fixed, windowedLeft, n);
  ApplyFixedWindow(windowedRight, fixed, windowedRight, n);

  // Each channel's sum is rounded after every term, in index order; the two
  // channels share one loop only so that their additions overlap.
  const double* weights = window.Weights().data();
  double leftSum = 0.0;
  double rightSum = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    leftSum += std::abs(std::int32_t{windowedLeft[i]}) * weights[i];
    rightSum += std::abs(std::int32_t{windowedRight[i]}) * weights[i];
  }
  const double divisor = static_cast<double>(n);
  return {leftSum / divisor, rightSum / divisor};
}

void Mode11BufferAnalysis::Restart() { frameCount_ = 0; }

std::int64_t Mode11BufferAnalysis::FrameCount() const { return frameCount_; }

}  // namespace tessaly
