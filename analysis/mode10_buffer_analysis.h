// Per-frame work of mode 10: frame measures, the per-second channel state and
// the two level-block grids that raise silence events.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/analysis_window.h"
#include "analyzer/records.h"

namespace tessaly {

struct Mode10BlockSettings {
  double blockFrames = 10.0;
  double blockShift = 5.0;
  double blockSeconds = 0.2;
  double ratioCentre = 12.0;
};

class Mode10BufferAnalysis {
 public:
  // Analyses one frame of N decimated samples per channel (N = window length).
  void AnalyzeFrame(const std::int16_t* left, const std::int16_t* right,
                    const AnalysisWindow& window, const Mode10BlockSettings& settings,
                    const std::vector<ProfileEntry>& profiles, std::vector<SilenceEvent>& events);

  // Back to the state of a fresh analyzer, for the next stream.
  void Restart();

  std::int32_t ChannelState() const;
  const std::vector<std::int32_t>& ChannelStates() const;
  std::vector<std::int32_t>& ChannelStates();
  std::int64_t SecondCount() const;
  double PeakBlockLevel() const;
  std::int64_t BlockCount() const;

  // TODO(mode 10): the state of the per-second accumulator and the block grids.
};

}  // namespace tessaly
