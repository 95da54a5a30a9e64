// SPDX-License-Identifier: MIT
// The results of one finished stream as a GstStructure named
// "tessaly-result": `mode` (int), and `programme` and `commercial`, each an
// array of segments, a segment being an array of three doubles
// (start, end, length) in seconds with both start offsets applied.
#pragma once

#include <gst/gst.h>

#include <cstdint>

#include "analyzer/ICutAnalyzer.h"

namespace tessaly::gstreamer {

inline constexpr const char* kResultStructureName = "tessaly-result";

// A new structure the caller owns.
GstStructure* NewResultStructure(std::int32_t mode, const ResultList& programme,
                                 const ResultList& commercial);

}  // namespace tessaly::gstreamer
