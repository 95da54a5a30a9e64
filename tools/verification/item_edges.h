// SPDX-License-Identifier: MIT
// Where one broadcast item may end and the next begin: the gaps, and the
// hard cuts where the sound changes at once without a gap. Each edge carries
// what the sound is like on its two sides, so the decision can tell a cut
// between two productions from a pause inside one.
#pragma once

#include <vector>

#include "tools/verification/item_gaps.h"
#include "tools/verification/sound_summary.h"

namespace tessaly::verification {

struct SoundChange {
  double loudnessDb = 0.0;  // after minus before
  double brightnessDb = 0.0;
  double widthDb = 0.0;
  double spreadDb = 0.0;  // the larger level spread of the two sides
};

struct ItemEdge {
  double time = 0.0;        // seconds: a gap's middle, or the cut
  double gapSeconds = 0.0;  // 0 for a cut
  double depthDb = 0.0;     // of the gap (0 for a cut), at most 60
  double floorBelowDb =
      0.0;             // how far the gap's floor lies below the recording's loudness, at most 80
  SoundChange change;  // between the stretches before and after it
  bool cut = false;
};

struct EdgeRules {
  double sideSeconds = 3.0;  // the stretch on each side that is compared
  // Hard cuts: the change between the 2 s on each side of a tenth, in units
  // of the sound's own unsteadiness, that makes a cut, and how far from a
  // gap a cut must be to count on its own.
  double cutSideSeconds = 2.0;
  double fewestCutChange = 3.0;
  double cutClearOfGapSeconds = 1.0;
};

// How far apart two stretches sound, in units of their own unsteadiness:
// the larger this is, the less likely they are one production.
double ChangeDistance(const SoundChange& change);

SoundChange ChangeBetween(const StretchSound& before, const StretchSound& after);

// The gaps and the hard cuts in time order.
std::vector<ItemEdge> FindItemEdges(const std::vector<ItemGap>& gaps, const SoundSummary& sound,
                                    double loudnessDb, const EdgeRules& rules, bool findCuts);

}  // namespace tessaly::verification
