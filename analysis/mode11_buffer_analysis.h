// Per-frame work of mode 11: DC-free frame levels and one silence event per
// profile whose ceiling both levels stay below.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/analysis_window.h"
#include "analyzer/records.h"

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

  // Working arrays of one frame, sized once per frame length.
  std::vector<std::int16_t> windowedLeft_;
  std::vector<std::int16_t> windowedRight_;
};

}  // namespace tessaly
