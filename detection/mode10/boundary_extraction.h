// SPDX-License-Identifier: MIT
// Mode 10: from one profile's silence-event times (and, when channel cues are
// in use, the edges of long non-stereo stretches) to the profile's boundaries.
#pragma once

#include <cstdint>
#include <vector>

#include "records/result_record.h"

namespace tessaly::mode10 {

// The edges between a Stereo state segment and a neighbouring non-Stereo
// segment longer than 120 s, in the order they are found, without repeats.
std::vector<double> ChannelEdgePoints(const ResultList& stateSegments);

// The boundaries that have a partner within 120 s at a distance whose whole
// seconds are more than 10 and 0, 1 or 14 modulo 15 (the rhythm of spots of
// 15, 30, 45 ... seconds). An ascending sublist of `boundaries`.
std::vector<double> RhythmSelection(const std::vector<double>& boundaries);

struct BoundaryInputs {
  const ResultList& stateSegments;
  bool useChannelCues = false;
  bool rhythmRules = false;
  std::int64_t secondCount = 0;  // the end of the recording, in seconds
};

// The ascending boundary list of one profile from its event times (any
// order). When at least two clusters form, `rhythmBoundaries` is replaced by
// their density-filtered list (before any rhythm selection); otherwise it is
// left alone.
std::vector<double> ExtractBoundaries(const std::vector<double>& eventTimes,
                                      const BoundaryInputs& inputs,
                                      std::vector<double>& rhythmBoundaries);

}  // namespace tessaly::mode10
