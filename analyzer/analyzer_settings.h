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
  std::int32_t variant = 0;
  bool variantFlag = false;
  bool variantFlag11 = false;
  double blockFrames = 10.0;
  double blockShift = 5.0;
  double blockSeconds = 0.2;
  double ratioCentre = 12.0;
  std::int32_t stateSmoothingSpan = 7;
  double setting2 = 5.0;
  std::int32_t setting5 = 1;
  double setting6 = 10.0;
};

}  // namespace tessaly
