// SPDX-License-Identifier: MIT
// The outcome of one tried profile in a finish pass.
#pragma once

#include <cstdint>

#include "records/result_record.h"

namespace tessaly {

struct Candidate {
  ResultList programme;
  ResultList commercial;
  double totalScore = 0.0;
  std::int32_t profileIndex = 0;  // position of the profile in the table
  double rhythmRatio = 0.0;
};

}  // namespace tessaly
