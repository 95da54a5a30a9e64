#include "verification/spot_chains.h"

#include <cmath>

namespace tessaly::verification {
namespace {

bool IsIdentLength(double seconds, const SpotRhythm& rhythm) {
  return seconds >= rhythm.shortestIdent && seconds <= rhythm.longestIdent;
}

}  // namespace

bool IsSpotLength(double seconds, const SpotRhythm& rhythm) {
  for (const double nominal : rhythm.spotSeconds) {
    if (std::fabs(seconds - nominal) <= rhythm.toleranceSeconds) {
      return true;
    }
  }
  return false;
}

std::vector<SpotChain> FindSpotChains(const std::vector<SilenceGap>& gaps, const SpotRhythm& rhythm,
                                      int fewestSpots) {
  std::vector<SpotChain> chains;
  std::size_t i = 0;
  while (i + 1 < gaps.size()) {
    // Grow a run of spot spacings from gap i.
    std::size_t last = i;
    int spots = 0;
    while (last + 1 < gaps.size() &&
           IsSpotLength(gaps[last + 1].Centre() - gaps[last].Centre(), rhythm)) {
      ++last;
      ++spots;
    }
    if (spots == 0) {
      ++i;
      continue;
    }
    std::size_t first = i;
    if (spots >= fewestSpots) {
      // An ident may open or close the break, but only next to real spots.
      if (first > 0 && IsIdentLength(gaps[first].Centre() - gaps[first - 1].Centre(), rhythm)) {
        --first;
      }
      if (last + 1 < gaps.size() &&
          IsIdentLength(gaps[last + 1].Centre() - gaps[last].Centre(), rhythm)) {
        ++last;
      }
      chains.push_back({gaps[first].Centre(), gaps[last].Centre(), spots});
    }
    i = last;
  }
  return chains;
}

}  // namespace tessaly::verification
