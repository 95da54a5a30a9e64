// How the sound of each second differs from the recording's usual sound.
// Most of a recording is programme, so its median is the programme's
// sound; breaks are made of other productions, loudness-normalised and
// compressed, often brighter or narrower (or wider) than the programme.
#pragma once

#include <vector>

#include "verification/sound_summary.h"

namespace tessaly::verification {

struct SecondContrast {
  double loudnessDb = 0.0;    // the window's loudness less the recording's
  double spreadDb = 0.0;      // the window's level spread (low when compressed)
  double brightnessDb = 0.0;  // the window's brightness less the recording's median
  double widthDb = 0.0;       // the window's width less the recording's median
};

// One entry per whole second, each measured over the `windowSeconds`
// around it.
std::vector<SecondContrast> ProgrammeContrast(const SoundSummary& sound, double loudnessDb,
                                              double windowSeconds);

}  // namespace tessaly::verification
