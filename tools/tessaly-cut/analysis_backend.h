// SPDX-License-Identifier: MIT
// What runs the audio of one input through an analyzer: in the tool, the
// filter module driven as a host application drives it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/report/analysis_report.h"
#include "tools/result/result.h"
#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

struct AnalysisRequest {
  std::int32_t mode = 10;
  std::vector<AnalyzerSetting> settings;
  std::optional<double> startOffsetSeconds;
  std::uint32_t sampleRate = 48000;  // of the interleaved 16-bit stereo delivered
  int bufferMilliseconds = 100;      // audio per media sample
  std::string fileName;              // handed to the analyzer
  // A second analyzer in this mode, with the same parameters, fed the same
  // audio; its commercial segments are a finding beside the first's.
  std::optional<std::int32_t> alsoMode;
};

// Fills the span with up to size() / 2 stereo frames; returns how many, 0 at
// the end of the stream, negative when the audio could not be read (the
// analysis then fails).
using PcmPull = std::function<std::int64_t(std::span<std::int16_t>)>;

struct AnalysisLists {
  std::vector<Segment> programme;
  std::vector<Segment> commercial;
  // The second analyzer's commercial segments, when one ran.
  std::optional<std::vector<Segment>> alsoModeCommercial;
};

class AnalysisBackend {
 public:
  virtual ~AnalysisBackend() = default;
  // Analyses one stream with an analyzer of its own; may be called from
  // several threads at once.
  virtual Result<AnalysisLists> Analyse(const AnalysisRequest& request,
                                        const PcmPull& pull) const = 0;
};

}  // namespace tessaly::cut
