// SPDX-License-Identifier: MIT
// Mode 10: tidies one profile's programme and commercial lists and scores how
// plausible they are for a television recording.
#pragma once

#include <cstdint>

#include "records/result_record.h"

namespace tessaly::mode10 {

// Joins touching records, hands short programme stretches to the commercials
// and short commercials back to the programme, and returns the share of the
// recording the commercials cover (a thousandth of it when that share is
// implausibly high for a long recording; 0 for an empty recording).
double ScoreCandidate(ResultList& programme, ResultList& commercial, bool useChannelCues,
                      std::int64_t secondCount);

}  // namespace tessaly::mode10
