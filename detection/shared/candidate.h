// The outcome of one tried profile in a finish pass.
#pragma once

#include "records/result_record.h"

namespace tessaly {

struct Candidate {
  ResultList programme;
  ResultList commercial;
  double totalScore = 0.0;
  double profile = 0.0;  // index of the profile, held as a double
  double rhythmRatio = 0.0;
};

}  // namespace tessaly
