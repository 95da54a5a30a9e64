// SPDX-License-Identifier: MIT
// How the sound of each second differs from the recording's usual sound.
// Most of a recording is programme, so its median is the programme's
// sound; breaks are made of other productions, loudness-normalised and
// compressed, often brighter or narrower (or wider) than the programme.
#pragma once

#include <vector>

#include "tools/verification/sound_summary.h"

namespace tessaly::verification {

struct SecondContrast {
  double loudnessDb = 0.0;    // the window's loudness less the recording's
  double spreadDb = 0.0;      // the window's level spread (low when compressed)
  double brightnessDb = 0.0;  // the window's brightness less the recording's median
  double widthDb = 0.0;       // the window's width less the recording's median
  // The share of the recording, more than a minute away, whose sound is
  // alike (loudness, spread, brightness and width all close): a
  // programme's presenters, sets and beds recur through it, a spot's sound
  // seldom does.
  double recurrence = 0.0;
};

// One entry per whole second, each measured over the `windowSeconds`
// around it. The recurrence compares each second with at most
// `mostCompared` others, spread evenly over the recording, so its cost
// stays bounded in the recording's length.
std::vector<SecondContrast> ProgrammeContrast(const SoundSummary& sound, double loudnessDb,
                                              double windowSeconds,
                                              std::size_t mostCompared = 1500);

}  // namespace tessaly::verification
