// SPDX-License-Identifier: MIT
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

// An instrumented plugin file loads only into an instrumented process, and
// GStreamer's plugin scanner and gst-inspect-1.0 are not: in such a build the
// element is tested in the harness only, linked into the test.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kInstrumentedBuild = true;
#else
inline constexpr bool kInstrumentedBuild = false;
#endif

// gst_init with the registry in the build tree and, unless instrumented, the
// build's plugin folder on the plugin path (also for programs the test starts).
void InitGstreamerForTests();

// The fields of a "tessaly-result" structure; empty when it is not one, or
// any field is missing or of another shape.
std::optional<ResultFields> ReadResult(const GstStructure* structure);

// The analyzer as a host drives it: the mode, then `settings`, then the
// samples buffer by buffer; then finished and read.
ResultFields AnalyseDirectly(const std::vector<std::int16_t>& samples, std::int32_t rate, int mode,
                             std::size_t framesPerBuffer,
                             const std::vector<ParameterSetting>& settings = {});

}  // namespace tessaly::test
