// SPDX-License-Identifier: MIT
// Mode 11: cutting the recording at a boundary list and sorting the pieces
// into programme and commercial by length.
#pragma once

#include <cstdint>
#include <vector>

#include "records/result_record.h"

namespace tessaly::mode11 {

// Refills both lists with the segments between consecutive boundaries
// (kind 5, one piece each). A lone segment is programme whatever its length;
// otherwise segments longer than `segmentLengthLimit` are programme and the
// rest commercial. The programme list comes out sorted by start, the
// commercial list in segment order.
void ClassifySegments(const std::vector<double>& boundaries, std::int64_t secondCount,
                      double segmentLengthLimit, ResultList& programme, ResultList& commercial);

}  // namespace tessaly::mode11
