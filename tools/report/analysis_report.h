// SPDX-License-Identifier: MIT
// What one analysed input produced, as the writers print it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/level-profile/level_profile.h"
#include "tools/report/frame_rate.h"
#include "tools/report/timeline_hole.h"
#include "tools/report/video_span.h"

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
  // With an archive: the airings elsewhere that spoke for it, "RECORDING@SECONDS".
  std::vector<std::string> matches;

  friend bool operator==(const VerificationChange&, const VerificationChange&) = default;
};

struct VerificationReport {
  double loudnessDb = 0.0;  // the recording's gated loudness, dB
  std::vector<VerificationChange> changes;

  friend bool operator==(const VerificationReport&, const VerificationReport&) = default;
};

// The filter's own times: seconds from the first sample it was given (plus
// its start offset), as a host application driving the filter sees them.
struct FilterSeconds {
  double durationSeconds = 0.0;
  std::vector<Segment> programme;
  std::vector<Segment> commercial;

  friend bool operator==(const FilterSeconds&, const FilterSeconds&) = default;
};

struct AnalysisReport {
  std::string input;
  int audioStream = -1;          // the index of the stream analysed
  std::uint32_t sampleRate = 0;  // Hz, as delivered to the filter
  double durationSeconds = 0.0;  // where the audio delivered to the filter ends
  std::int32_t mode = 10;
  double startOffsetSeconds = 0.0;  // as the filter applied it, in whole tenths
  std::vector<Segment> programme;   // in the order the filter returned them
  std::vector<Segment> commercial;
  std::optional<VerificationReport> verification;  // with --verify only
  FrameRate frameRate;
  VideoSpan video;  // where the video's frames lie, for the formats that number them
  // The recording's frames as its own index counts them (a VDR recording).
  std::optional<long long> videoFrames;
  // Set when the times above are on the file's presentation timeline rather
  // than counted from the first sample (a file with timestamps, not a WAV).
  std::optional<FilterSeconds> filterSeconds;
  std::vector<TimelineHole> holes;  // audio missing from the recording
  int timestampJumps = 0;           // discontinuities of the file's clock
  levels::LevelProfile levels;      // measured only for the picture (--format svg)

  friend bool operator==(const AnalysisReport&, const AnalysisReport&) = default;
};

}  // namespace tessaly::cut
