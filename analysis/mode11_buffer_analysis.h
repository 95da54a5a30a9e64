// Per-frame work of mode 11: DC-free frame levels and one silence event per
// profile whose ceiling both levels stay below.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/analysis_window.h"
#include "records/profile_entry.h"
#include "records/silence_event.h"

namespace tessaly {

class Mode11BufferAnalysis {
 public:
  void AnalyzeFrame(const std::int16_t* left, const std::int16_t* right,
                    const AnalysisWindow& window, double blockSeconds,
                    const std::vector<ProfileEntry>& profiles, std::vector<SilenceEvent>& events);

  // Back to the state of a fresh analyzer, for the next stream.
  void Restart();

  // Frames analysed in this stream; the mode-11 pass derives the recording length from it.
  std::int64_t FrameCount() const;

 private:
  // The DC-free, windowed levels of one frame, both channels.
  struct FrameLevels {
    double left = 0.0;
    double right = 0.0;
  };

  FrameLevels Measure(const std::int16_t* left, const std::int16_t* right,
                      const AnalysisWindow& window);

  std::int64_t frameCount_ = 0;

  // The fixed-point window in 16 bits (its values stay below 1024), copied
  // from the window it was taken from, and the weighted magnitudes of one
  // frame per channel; sized once per stream.
  const std::int32_t* windowSource_ = nullptr;
  std::vector<std::int16_t> windowFixed_;
  std::vector<double> leftTerms_;
  std::vector<double> rightTerms_;
};

}  // namespace tessaly
