// What one analysed input produced, as the writers print it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::cut {

// One exported result record of the filter: seconds of stream time.
struct Segment {
  double start = 0.0;
  double end = 0.0;
  double length = 0.0;

  friend bool operator==(const Segment&, const Segment&) = default;
};

struct AnalysisReport {
  std::string input;
  std::uint32_t sampleRate = 0;  // Hz, as delivered to the filter
  double durationSeconds = 0.0;  // audio delivered to the filter
  std::int32_t mode = 10;
  std::vector<Segment> programme;  // in the order the filter returned them
  std::vector<Segment> commercial;

  friend bool operator==(const AnalysisReport&, const AnalysisReport&) = default;
};

}  // namespace tessaly::cut
