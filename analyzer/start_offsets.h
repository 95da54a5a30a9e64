// SPDX-License-Identifier: MIT
// The two offsets that shift reported times: one set by the application, one
// read per host program from the machine-wide settings.
#pragma once

#include <cstdint>
#include <string_view>

#include "detection/shared/analysis_results.h"
#include "platform/platform.h"

namespace tessaly {

inline constexpr std::string_view kStartOffsetKeyPrefix = "SOFTWARE\\Halvorn\\Common\\Pentrio\\";
inline constexpr std::string_view kStartOffsetValueName = "StartOffset";
inline constexpr std::uint32_t kStartOffsetCeilingMs = 5000;

// The start offset in milliseconds for the running host program, at most
// 5000; `previousMs` (also capped) when the setting cannot be read.
std::uint32_t ReadRegistryStartOffset(const platform::Platform& platform, std::uint32_t previousMs);

// Shifts every record by the application's offset, then moves each switch
// from programme to commercial later by the registry offset: programme ends
// and commercial starts gain registryOffsetMs / 1000 seconds. Lengths and
// labels stay as the pass computed them.
void AdjustResultTimes(AnalysisResults& results, double startOffsetSeconds,
                       std::uint32_t registryOffsetMs);

}  // namespace tessaly
