// SPDX-License-Identifier: MIT
// What one analysed input produced, as the writers print it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/level-profile/level_profile.h"
#include "tools/report/frame_rate.h"

namespace tessaly::cut {

// One exported result record of the filter: seconds of stream time.
struct Segment {
  double start = 0.0;
  double end = 0.0;
  double length = 0.0;

  friend bool operator==(const Segment&, const Segment&) = default;
};

// One commercial segment that verification dropped, moved or added.
struct VerificationChange {
  std::string change;             // "dropped", "moved" or "added"
  std::optional<Segment> before;  // the filter's segment
  std::optional<Segment> after;   // the verified segment
  std::vector<std::string> reasons;

  friend bool operator==(const VerificationChange&, const VerificationChange&) = default;
};

struct VerificationReport {
  double loudnessDb = 0.0;  // the recording's gated loudness, dB
  std::vector<VerificationChange> changes;

  friend bool operator==(const VerificationReport&, const VerificationReport&) = default;
};

struct AnalysisReport {
  std::string input;
  int audioStream = -1;          // the index of the stream analysed
  std::uint32_t sampleRate = 0;  // Hz, as delivered to the filter
  double durationSeconds = 0.0;  // audio delivered to the filter
  std::int32_t mode = 10;
  double startOffsetSeconds = 0.0;  // as the filter applied it, in whole tenths
  std::vector<Segment> programme;   // in the order the filter returned them
  std::vector<Segment> commercial;
  std::optional<VerificationReport> verification;  // with --verify only
  FrameRate frameRate;
  levels::LevelProfile levels;  // measured only for the picture (--format svg)

  friend bool operator==(const AnalysisReport&, const AnalysisReport&) = default;
};

}  // namespace tessaly::cut
