// SPDX-License-Identifier: MIT
// The analyzer's parameters by name, for --set NAME=VALUE: each id of
// SetParameter with the name people write, what it does and which values
// it takes. --help and the man page list them from this table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tessaly/cut_analyzer.h"

namespace tessaly::cut {

struct AnalyzerParameterRow {
  std::int32_t id;
  std::string_view name;
  std::string_view values;  // "5 to 15 (clamped), default 7"
  std::string_view meaning;
};

inline constexpr std::array<AnalyzerParameterRow, 11> kAnalyzerParameters = {{
    {kParameterStateSmoothingSpan, "state-smoothing-span", "5 to 15 (clamped), default 7",
     "seconds over which mode 10 smooths the mono/stereo states"},
    {kParameterStoredOnly2, "setting-2", "5 to 15 (clamped), default 5", "kept and read back only"},
    {kParameterBlockLength, "block-length", "1, 2 or 3, default 3",
     "level blocks of 40 (1), 20 (2) or 10 (3) frames of 20 ms"},
    {kParameterRatioCentre, "ratio-centre", "10 to 18 (clamped), default 12",
     "centre of mode 10's channel-ratio test"},
    {kParameterStoredOnly5, "setting-5", "0, 1 or 2, default 1", "kept and read back only"},
    {kParameterStoredOnly6, "setting-6", "7 to 12 (clamped), default 10",
     "kept and read back only"},
    {kParameterVariant, "variant", "1, 2 or 4, default 0",
     "rules: 2 standard, 1 alternative, 4 that with weight 5 (mode 10)"},
    {kParameterAnalysisEnabled, "analysis", "1", "analysis on (the filter's own switch)"},
    {kParameterMode, "mode", "10 or 11, default 10", "the analysis mode, as --mode"},
    {kParameterLengthClass, "length-class", "15 or 16, default 15",
     "mode 11: which length limit (Pentrio.cfg key 1005 or 1006)"},
    {kParameterLengthLimitOverride, "length-limit-override", "0 or 1, default 0",
     "mode 11: 1 takes Pentrio.cfg key 1007's limit, no block rules"},
}};

// The id of `name`, a parameter's name or its id in decimal; nothing when
// it is neither.
std::optional<std::int32_t> AnalyzerParameterId(std::string_view name);

// "ratio-centre (4)", or "4" for an id without a name.
std::string AnalyzerParameterLabel(std::int32_t id);

}  // namespace tessaly::cut
