// SPDX-License-Identifier: MIT
// The lists a finish pass leaves behind.
#pragma once

#include <cstdint>

#include "records/result_record.h"

namespace tessaly {

struct AnalysisResults {
  ResultList programme;
  ResultList commercial;
  std::int32_t chosenProfile = -1;
};

}  // namespace tessaly
