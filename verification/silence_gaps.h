// Short near-silences ("gaps") found in the per-100 ms levels, measured
// against the recording's own loudness rather than at a fixed level, so a
// quieter copy of a recording has the same gaps.
#pragma once

#include <vector>

#include "verification/level_features.h"

namespace tessaly::verification {

struct SilenceGap {
  double start = 0.0;  // seconds
  double end = 0.0;
  // What kind of silence it is (digital, the line's noise floor, a
  // programme's room tone) where it begins and where it ends: the quieter of
  // its first two and of its last two 100 ms levels, dBFS. They differ where
  // a break's silence runs into a programme's own quiet start or end.
  float openingDb = -200.0f;
  float closingDb = -200.0f;
  double Centre() const { return 0.5 * (start + end); }
};

struct GapRules {
  double belowLoudnessDb = 30.0;  // a block this far below the recording's loudness is quiet
  double longestSeconds = 3.0;    // quieter stretches longer than this are not a gap
  // A gap is a clear dip: this far below the typical level of the seconds on
  // its louder side, so the pauses of a quiet scene are not taken for gaps.
  double belowSurroundingsDb = 25.0;
  double surroundingSeconds = 3.0;
};

// The runs of quiet blocks no longer than `rules.longestSeconds` and deep
// enough below their surroundings, in time order. `loudnessDb` is the
// recording's gated loudness (GatedLoudnessDb).
std::vector<SilenceGap> FindSilenceGaps(const std::vector<BlockLevels>& blocks, double loudnessDb,
                                        const GapRules& rules);

}  // namespace tessaly::verification
