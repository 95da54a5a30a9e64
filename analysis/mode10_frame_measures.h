// The measures of one mode-10 analysis frame: the correlation of the two
// windowed channels and the window-weighted levels of left, right and their
// difference.
#pragma once

#include <cstdint>

namespace tessaly {

struct Mode10FrameMeasures {
  double correlation = 0.0;  // -1..1; 0 when either channel is silent
  double levelLeft = 0.0;
  double levelRight = 0.0;
  double levelDiff = 0.0;
};

// `windowFixed16` is the fixed-point window as 16-bit values (it never
// exceeds 1023), `weights` the window as doubles; all arrays hold n values.
// The samples are windowed as x' = (x * windowFixed) >> 10 in 16 bits, the
// difference channel wraps in 16 bits, the correlation sums are exact
// integers and each level is the sum of |x'[i]| * weights[i], added in index
// order, times 1.0 / n.
Mode10FrameMeasures MeasureMode10Frame(const std::int16_t* left, const std::int16_t* right,
                                       const std::int16_t* windowFixed16, const double* weights,
                                       std::int32_t n);

}  // namespace tessaly
