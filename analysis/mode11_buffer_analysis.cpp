#include "analysis/mode11_buffer_analysis.h"

#include <cstdlib>

namespace tessaly {
namespace {

std::int32_t TruncatedMean(const std::int16_t* samples, std::int32_t n) {
  std::int32_t sum = 0;
  for (std::int32_t i = 0; i < n; ++i) sum += samples[i];
  return sum / n;  // C++ division truncates toward zero, as the level scale requires
}

// The weighted magnitude of every sample of a channel: the frame's mean is
// removed in 16-bit arithmetic (it wraps), the fixed-point window applied,
// and the magnitude weighted by the double window. The window fits in 16
// bits, which lets the products vectorise on any x86-64.
void WeightedMagnitudes(const std::int16_t* samples, const std::int16_t* windowFixed,
                        const double* weights, double* terms, std::int32_t n) {
  const std::int32_t mean = TruncatedMean(samples, n);
  for (std::int32_t i = 0; i < n; ++i) {
    const auto centred = static_cast<std::int16_t>(std::int32_t{samples[i]} - mean);
    const auto windowed =
        static_cast<std::int16_t>((std::int32_t{centred} * std::int32_t{windowFixed[i]}) >> 10);
    terms[i] = std::abs(std::int32_t{windowed}) * weights[i];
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
  const std::vector<std::int32_t>& fixed = window.Fixed();
  if (windowSource_ != fixed.data() || windowFixed_.size() != fixed.size()) {
    // Once per stream (the window is rebuilt by every Init), never per frame.
    windowSource_ = fixed.data();
    windowFixed_.assign(fixed.begin(), fixed.end());
    leftTerms_.assign(fixed.size(), 0.0);
    rightTerms_.assign(fixed.size(), 0.0);
  }
  const double* weights = window.Weights().data();
  double* leftTerms = leftTerms_.data();
  double* rightTerms = rightTerms_.data();
  WeightedMagnitudes(left, windowFixed_.data(), weights, leftTerms, n);
  WeightedMagnitudes(right, windowFixed_.data(), weights, rightTerms, n);

  // Each channel's running sum is rounded after every term, in index order;
  // the two sums share one loop only so that their additions overlap.
  double leftSum = 0.0;
  double rightSum = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    leftSum += leftTerms[i];
    rightSum += rightTerms[i];
  }
  const double divisor = static_cast<double>(n);
  return {leftSum / divisor, rightSum / divisor};
}

void Mode11BufferAnalysis::Restart() {
  frameCount_ = 0;
}

std::int64_t Mode11BufferAnalysis::FrameCount() const {
  return frameCount_;
}

}  // namespace tessaly
