// Helpers for tests of the element: result structures read back into
// segments, and the analyzer run directly on the same audio for comparison.
#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analyzer/ICutAnalyzer.h"
#include "session/parameter_list.h"

namespace tessaly::test {

struct SegmentTriple {
  double start = 0.0;
  double end = 0.0;
  double length = 0.0;
  friend bool operator==(const SegmentTriple&, const SegmentTriple&) = default;
};

struct ResultFields {
  int mode = 0;
  std::vector<SegmentTriple> programme;
  std::vector<SegmentTriple> commercial;
  friend bool operator==(const ResultFields&, const ResultFields&) = default;
};

// gst_init with the registry in the build tree and the build's plugin folder
// on the plugin path (also for programs the test starts).
void InitGstreamerForTests();

// The fields of a "tessaly-result" structure; empty when it is not one, or
// any field is missing or of another shape.
std::optional<ResultFields> ReadResult(const GstStructure* structure);

// The analyzer as a host drives it: the mode, then `settings`, then the
// samples buffer by buffer; then finished and read.
ResultFields AnalyseDirectly(const std::vector<std::int16_t>& samples, std::int32_t rate, int mode,
                             std::size_t framesPerBuffer,
                             const std::vector<ParameterSetting>& settings = {});

// A recording with one break of five spots between two programme parts.
std::vector<std::int16_t> RecordingWithBreak(std::int32_t rate);

}  // namespace tessaly::test
