// SPDX-License-Identifier: MIT
// The ids of SetParameter and GetParameter and the named values some of them
// take. A host application finds the same ids as kParameter... constants in
// include/tessaly/cut_analyzer.h; the filter checks at compile time that the
// two agree.
#pragma once

#include <cstdint>

namespace tessaly {

enum class ParameterId : std::int32_t {
  kStateSmoothingSpan = 1,     // seconds, 5..15: smoothing of mode 10's channel states
  kStoredOnly2 = 2,            // 5..15, kept and read back; no analysis step uses it
  kBlockLength = 3,            // 1: 40 frames a level block, 3: 10 frames, else 20
  kRatioCentre = 4,            // 10..18: centre of mode 10's mono/stereo band
  kStoredOnly5 = 5,            // 0, 1 or 2, kept and read back; no analysis step uses it
  kStoredOnly6 = 6,            // 7..12, kept and read back; no analysis step uses it
  kVariant = 7,                // a Variant, with its presets; any other value is only kept
  kFixedSeven = 8,             // not settable; always reads 7
  kAnalysisEnabled = 9,        // kept by the host, not by the analyzer
  kMode = 10,                  // 10 or 11
  kLengthClass = 103,          // 15 or 16: which segment length limit of mode 11 is in force
  kLengthLimitOverride = 104,  // 1: the override limit, 0: back to the length class; not readable
};

// The id as SetParameter and GetParameter take it.
constexpr std::int32_t ParameterNumber(ParameterId id) {
  return static_cast<std::int32_t>(id);
}

// The values of ParameterId::kVariant that come with presets.
enum class Variant : std::int32_t {
  // Mode 10: the rhythm rules with score weight B; mode 11: the long-piece
  // rule (and the rhythm rules' flag) with score weight A.
  kAlternativeRules = 1,
  // Both modes: the standard rules with score weight A.
  kStandardRules = 2,
  // Mode 10 only: the rhythm rules with score weight 5.
  kAlternativeRulesWeightFive = 4,
};

}  // namespace tessaly
