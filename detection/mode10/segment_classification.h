// SPDX-License-Identifier: MIT
// Mode 10: cuts the recording at a profile's boundaries and sorts the pieces
// into programme and commercial by their length and, with channel cues, by
// their channel state.
#pragma once

#include <cstdint>
#include <vector>

#include "records/result_record.h"

namespace tessaly::mode10 {

// Labels of the records made here.
inline constexpr std::int32_t kPieceKind = 5;
inline constexpr std::int32_t kInsideStretchKind = 6;
inline constexpr std::int32_t kAfterStretchKind = 1;

struct ClassificationInputs {
  std::int64_t secondCount = 0;                    // the end of the recording, in seconds
  const std::vector<std::int32_t>& channelStates;  // one smoothed state per second
  const ResultList& stateSegments;
  bool useChannelCues = false;
  bool rhythmRules = false;
};

// The pieces between consecutive boundaries (and from the start and to the
// end of the recording), all of kind 5. Two boundaries or fewer give one piece
// covering the whole recording.
ResultList CutIntoPieces(const std::vector<double>& boundaries, std::int64_t secondCount);

// Takes the Mono and Uncorrelated stretches of `stateSegments` out of the
// commercial pieces in `pieces`: what lies inside such a stretch goes to
// `programme`. `pieces` is changed in place (cut, given another kind, split).
void CutOutNonStereoStretches(const ResultList& stateSegments, ResultList& pieces,
                              ResultList& programme);

// Refills both lists from `boundaries`; `programme` comes out sorted by start.
void ClassifySegments(const std::vector<double>& boundaries, const ClassificationInputs& inputs,
                      ResultList& programme, ResultList& commercial);

}  // namespace tessaly::mode10
