// SPDX-License-Identifier: MIT
// Short near-silences between two sounding stretches ("gaps"), found in the
// 10 ms blocks and judged against their own surroundings and the
// recording's loudness, whatever their floor: digital zero, a codec's
// noise, a fade into the line's noise or a programme's room tone.
#pragma once

#include <vector>

#include "tools/verification/block_evidence.h"
#include "tools/verification/quiet_blocks.h"

namespace tessaly::verification {

struct ItemGap {
  double start = 0.0;  // seconds
  double end = 0.0;
  float floorDb = -200.0f;  // the mean level of its quietest 30 ms
  // How far its floor lies below the sound on its quieter side (the mean
  // power of the 2 s before and of the 2 s after).
  float depthDb = 0.0f;
  double Centre() const { return 0.5 * (start + end); }
};

struct GapRules {
  // A block this far below the recording's loudness may belong to a gap;
  // digital silence through a codec and a fade into noise at -50 dBFS both
  // lie well below it, a word's pause over a loud bed does not.
  double belowLoudnessDb = 20.0;
  double longestSeconds = 2.0;  // longer quiet stretches are programme, not a gap
  // The gap in a quiet stretch is where it lies within this of its floor:
  // an item's fade before it is not part of it.
  double coreAboveFloorDb = 12.0;
  double fewestDepthDb = 12.0;  // shallower dips are not gaps
  double surroundingSeconds = 2.0;
};

// The gaps in time order. `loudnessDb` is the recording's gated loudness.
std::vector<ItemGap> FindItemGaps(const QuietBlocks& quiet, double loudnessDb,
                                  const GapRules& rules);
// The same with every block at hand.
std::vector<ItemGap> FindItemGaps(const std::vector<BlockEvidence>& blocks, double loudnessDb,
                                  const GapRules& rules);

}  // namespace tessaly::verification
