// SPDX-License-Identifier: MIT
// Parameters and configuration values of the analyzer. All of them survive
// Reset; they change only through SetParameter and the configuration file.
#pragma once

#include <cstdint>

namespace tessaly {

// The five values the mode-11 configuration file may set (keys 1003-1007).
// They are only sources: SetParameter copies them into the values in force.
struct ConfigurationValues {
  std::int32_t scoreWeightA = 9;
  std::int32_t scoreWeightB = 2;
  std::int32_t lengthLimit15 = 115;
  std::int32_t lengthLimit16 = 65;
  std::int32_t lengthLimitOverride = 125;
};

struct AnalyzerSettings {
  std::int32_t mode = 10;
  ConfigurationValues config;
  std::int32_t lengthClass = 15;
  double segmentLengthLimit = 109.0;
  bool overrideLimitActive = false;
  std::int32_t scoreWeight = 9;
  std::int32_t variant = 0;  // the last value given to ParameterId::kVariant
  // Mode 10 (and set with mode 11's long-piece rule): boundaries only on the
  // rhythm of spots, no shortest commercial piece, a longer longest one.
  bool rhythmRules = false;
  // Mode 11: commercial blocks of long pieces become programme.
  bool longPieceRule = false;
  double blockFrames = 10.0;
  double blockShift = 5.0;
  double blockSeconds = 0.2;
  double ratioCentre = 12.0;
  std::int32_t stateSmoothingSpan = 7;
  // Kept and read back only; no analysis step uses them.
  double storedOnly2 = 5.0;
  std::int32_t storedOnly5 = 1;
  double storedOnly6 = 10.0;
};

}  // namespace tessaly
