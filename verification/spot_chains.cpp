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

bool AlikeSilence(float a, float b, const SpotRhythm& rhythm) {
  if (a <= rhythm.digitalSilenceDb && b <= rhythm.digitalSilenceDb) {
    return true;
  }
  return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= rhythm.alikeDb;
}

std::vector<SpotChain> FindSpotChains(const std::vector<SilenceGap>& gaps, const SpotRhythm& rhythm,
                                      int fewestSpots) {
  std::vector<SpotChain> chains;
  std::size_t i = 0;
  while (i + 1 < gaps.size()) {
    // Grow a run of spot spacings from gap i. The silence that ends gap i,
    // before the first spot, is the break's kind; each further spot must
    // end in it too.
    const float kind = gaps[i].closingDb;
    const auto alike = [&](float level) {
      return !rhythm.sameSilence || AlikeSilence(level, kind, rhythm);
    };
    std::size_t last = i;
    int spots = 0;
    while (last + 1 < gaps.size() && alike(gaps[last].closingDb) &&
           alike(gaps[last + 1].openingDb) &&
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
      // A station ident may open or close the break, next to real spots:
      // a short piece whose far gap is the break's kind of silence. It is a
      // lone piece: where another gap of that kind follows within an
      // ident's length, those are the pauses of a programme instead (the
      // programme's pauses over its own room tone do not count).
      // `inner` is the gap against the spots, `outer` the ident's far gap
      // and `beyond` the next one out; `facing` the side of a gap that faces
      // the spots.
      const auto loneIdent = [&](std::size_t inner, std::size_t outer,
                                 std::optional<std::size_t> beyond, auto facing) {
        const double length = std::fabs(gaps[outer].Centre() - gaps[inner].Centre());
        return IsIdentLength(length, rhythm) && alike(facing(gaps[outer])) &&
               (!beyond || !alike(facing(gaps[*beyond])) ||
                std::fabs(gaps[*beyond].Centre() - gaps[outer].Centre()) > rhythm.longestIdent);
      };
      const auto closing = [](const SilenceGap& gap) { return gap.closingDb; };
      const auto opening = [](const SilenceGap& gap) { return gap.openingDb; };
      if (first > 0 && loneIdent(first, first - 1,
                                 first >= 2 ? std::optional(first - 2) : std::nullopt, closing)) {
        --first;
      }
      if (last + 1 < gaps.size() &&
          loneIdent(last, last + 1, last + 2 < gaps.size() ? std::optional(last + 2) : std::nullopt,
                    opening)) {
        ++last;
      }
      chains.push_back({gaps[first].Centre(), gaps[last].Centre(), spots, first, last, kind});
    }
    i = last;
  }
  return chains;
}

}  // namespace tessaly::verification
