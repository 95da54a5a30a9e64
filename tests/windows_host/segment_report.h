// SPDX-License-Identifier: MIT
// The filter's two result lists as text that both graph hosts print the
// same way, so that their outputs compare to the last bit: each double as
// its 64-bit pattern, with the decimal value beside it for people.
#pragma once

#include <cstdint>
#include <string>

#include "tessaly/cut_analyzer.h"

namespace tessaly::windows_host {

// The application start offset both hosts set before run `run` (1, 2...):
// none for the first, 10 s more for each later one (REFERENCE_TIME units).
inline std::int64_t RunStartOffset(int run) {
  return static_cast<std::int64_t>(run - 1) * 100'000'000;
}

// Reads both lists through GetResultCount and GetResults; a failure is
// reported in the text ("error ...") rather than hidden.
std::string SegmentReport(ICutAnalyzerControl& control);

}  // namespace tessaly::windows_host
