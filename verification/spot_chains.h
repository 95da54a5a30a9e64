// Commercial breaks recognised by their rhythm: a run of gaps whose
// spacings are the lengths that spots are sold in (10, 15, 20, 30, 45, 60 s,
// a little more or less), perhaps opened and closed by a short station ident.
#pragma once

#include <vector>

#include "verification/silence_gaps.h"

namespace tessaly::verification {

struct SpotRhythm {
  std::vector<double> spotSeconds = {10, 15, 20, 25, 30, 45, 60};
  double toleranceSeconds = 1.5;  // a spot's length plus half of each gap's
  double shortestIdent = 2.5;     // a station ident at either end of a break
  double longestIdent = 8.0;
};

struct SpotChain {
  double start = 0.0;  // centre of the first gap
  double end = 0.0;    // centre of the last gap
  int spots = 0;       // spacings that matched a spot length
};

// True when `seconds` is a spot length within the tolerance.
bool IsSpotLength(double seconds, const SpotRhythm& rhythm);

// The maximal runs of consecutive gaps whose spacings are spot lengths
// (idents allowed only as the first or last spacing), with at least
// `fewestSpots` spots.
std::vector<SpotChain> FindSpotChains(const std::vector<SilenceGap>& gaps, const SpotRhythm& rhythm,
                                      int fewestSpots);

}  // namespace tessaly::verification
