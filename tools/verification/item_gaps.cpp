// SPDX-License-Identifier: MIT
#include "tools/verification/item_gaps.h"

#include <algorithm>
#include <cmath>

namespace tessaly::verification {
namespace {

// Depths are measured down to here: below it, a floor is silence whatever
// its level (digital zero, or the last bit's noise).
constexpr double kDeepestDb = -120.0;

double Db(double power) {
  return BlockEvidence::PowerDb(power);
}

}  // namespace

std::vector<ItemGap> FindItemGaps(const std::vector<BlockEvidence>& blocks, double loudnessDb,
                                  const GapRules& rules) {
  std::vector<ItemGap> gaps;
  const std::size_t count = blocks.size();
  if (count == 0 || loudnessDb <= -200.0) {
    return gaps;
  }
  const double line = std::pow(10.0, (loudnessDb - rules.belowLoudnessDb) / 10.0);
  const auto longest = static_cast<std::size_t>(std::lround(rules.longestSeconds / kBlockSeconds));
  const auto around =
      static_cast<std::ptrdiff_t>(std::lround(rules.surroundingSeconds / kBlockSeconds));
  // Running sums of the blocks' powers, in index order; the stretches around
  // a gap are read from them.
  std::vector<double> sums(count + 1, 0.0);
  for (std::size_t i = 0; i < count; ++i) {
    sums[i + 1] = sums[i] + blocks[i].level;
  }
  const auto meanDb = [&](std::ptrdiff_t first, std::ptrdiff_t last) {
    first = std::clamp<std::ptrdiff_t>(first, 0, static_cast<std::ptrdiff_t>(count));
    last = std::clamp<std::ptrdiff_t>(last, first, static_cast<std::ptrdiff_t>(count));
    if (last - first < around / 4) {
      return -200.0;  // too little sound on that side to judge against
    }
    return Db((sums[static_cast<std::size_t>(last)] - sums[static_cast<std::size_t>(first)]) /
              static_cast<double>(last - first));
  };
  // The quietest 30 ms in a row (one block for a stretch shorter than
  // that), so one lucky block does not make a gap deep.
  const auto floorOf = [&](std::size_t from, std::size_t to) {
    const std::size_t span = std::min<std::size_t>(3, to - from);
    double quietest = 1e300;
    for (std::size_t k = from; k + span <= to; ++k) {
      double power = 0.0;
      for (std::size_t j = k; j < k + span; ++j) {
        power += blocks[j].level;
      }
      quietest = std::min(quietest, power / static_cast<double>(span));
    }
    return std::max(-200.0, Db(quietest));
  };
  // A quiet stretch may hold an item's fade as well as the silence after
  // it: the gap is its core, the blocks near its floor.
  const auto FindCores = [&](std::size_t from, std::size_t to) {
    const double coreDb = std::max(floorOf(from, to), kDeepestDb) + rules.coreAboveFloorDb;
    const double core = std::pow(10.0, coreDb / 10.0);
    std::size_t a = from;
    while (a < to) {
      if (blocks[a].level > core) {
        ++a;
        continue;
      }
      std::size_t b = a;
      while (b < to && blocks[b].level <= core) {
        ++b;
      }
      if (b - a <= longest) {
        const double floorDb = floorOf(a, b);
        const auto first = static_cast<std::ptrdiff_t>(a);
        const auto last = static_cast<std::ptrdiff_t>(b);
        const double depth = std::min(meanDb(first - around, first), meanDb(last, last + around)) -
                             std::max(floorDb, kDeepestDb);
        if (depth >= rules.fewestDepthDb) {
          ItemGap gap;
          gap.start = static_cast<double>(a) * kBlockSeconds;
          gap.end = static_cast<double>(b) * kBlockSeconds;
          gap.floorDb = static_cast<float>(floorDb);
          gap.depthDb = static_cast<float>(depth);
          gaps.push_back(gap);
        }
      }
      a = b;
    }
  };
  std::size_t i = 0;
  while (i < count) {
    if (blocks[i].level > line) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < count && blocks[end].level <= line) {
      ++end;
    }
    if (i > 0 && end < count) {
      FindCores(i, end);
    }
    i = end;
  }
  return gaps;
}

}  // namespace tessaly::verification
