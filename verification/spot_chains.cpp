#include "verification/spot_chains.h"

#include <cmath>
#include <optional>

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
      // A station ident may open or close the break, next to real spots. It
      // is a lone short piece: where the sound beyond it is broken by
      // another gap within an ident's length, it is the pauses of a
      // programme instead.
      // `inner` is the gap against the spots, `outer` the ident's far gap.
      const auto loneIdent = [&](std::size_t inner, std::size_t outer,
                                 std::optional<std::size_t> beyond) {
        const double length = std::fabs(gaps[outer].Centre() - gaps[inner].Centre());
        return IsIdentLength(length, rhythm) &&
               (!beyond ||
                std::fabs(gaps[*beyond].Centre() - gaps[outer].Centre()) > rhythm.longestIdent);
      };
      if (first > 0 &&
          loneIdent(first, first - 1, first >= 2 ? std::optional(first - 2) : std::nullopt)) {
        --first;
      }
      if (last + 1 < gaps.size() &&
          loneIdent(last, last + 1,
                    last + 2 < gaps.size() ? std::optional(last + 2) : std::nullopt)) {
        ++last;
      }
      chains.push_back({gaps[first].Centre(), gaps[last].Centre(), spots});
    }
    i = last;
  }
  return chains;
}

}  // namespace tessaly::verification
