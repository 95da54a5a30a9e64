// SPDX-License-Identifier: MIT
// A picture of one analysed recording as a self-contained SVG: the timeline
// with the programme and commercial segments as coloured bands, the audio
// level above it, a time axis in minutes and the times of every break, sized
// to be read at a glance for anything from minutes to several hours.
#pragma once

#include <string>
#include <vector>

#include "tools/level-profile/level_profile.h"

namespace tessaly::picture {

struct Span {
  double start = 0.0;  // seconds
  double end = 0.0;
};

struct TimelineData {
  std::string title;  // the recording's name
  double durationSeconds = 0.0;
  std::vector<Span> programme;
  std::vector<Span> commercial;
  levels::LevelProfile levels;  // empty: no level curve
};

inline constexpr const char* kProgrammeColour = "#3a7d44";
inline constexpr const char* kCommercialColour = "#d1495b";
inline constexpr const char* kUnclassifiedColour = "#c8c8c8";

// Where things are in the picture, in its pixels.
struct TimelineLayout {
  int width = 1600;
  int height = 0;
  double plotLeft = 70.0;
  double plotRight = 1580.0;
  double levelTop = 56.0;
  double levelBottom = 206.0;
  double bandTop = 226.0;
  double bandBottom = 266.0;
  double timeScaleSeconds = 0.0;  // the time at plotRight

  double XAt(double seconds) const;
};

TimelineLayout LayoutFor(const TimelineData& data);

std::string RenderTimelineSvg(const TimelineData& data);

// "3:10.3", or "1:03:10.3" from an hour on.
std::string ClockTime(double seconds);

}  // namespace tessaly::picture
