// SPDX-License-Identifier: MIT
#include "tools/verification/item_gaps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tessaly::verification {
namespace {

// Depths are measured down to here: below it, a floor is silence whatever
// its level (digital zero, or the last bit's noise).
constexpr double kDeepestDb = -120.0;

double Db(double power) {
  return BlockEvidence::PowerDb(power);
}

// Calls `run(first, last)` for each longest run of blocks in [from, to)
// whose power is at most `ceiling`.
template <typename Run>
void ForEachRunAtMost(const QuietStretch& stretch, std::size_t from, std::size_t to, double ceiling,
                      Run run) {
  const auto level = [&](std::size_t k) { return stretch.levels[k - stretch.first]; };
  std::size_t first = from;
  while (first < to) {
    if (level(first) > ceiling) {
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last < to && level(last) <= ceiling) {
      ++last;
    }
    run(first, last);
    first = last;
  }
}

// The gaps in one stretch of kept blocks, which holds every block under the
// line there together with the surroundings of each.
void FindGapsIn(const QuietStretch& stretch, std::size_t count, double line, const GapRules& rules,
                std::vector<ItemGap>& gaps) {
  const auto longest = static_cast<std::size_t>(std::lround(rules.longestSeconds / kBlockSeconds));
  const auto around =
      static_cast<std::ptrdiff_t>(std::lround(rules.surroundingSeconds / kBlockSeconds));
  const std::size_t size = stretch.levels.size();
  // Running sums of the blocks' powers, in index order from the recording's
  // start; the stretches around a gap are read from them.
  std::vector<double> sums(size + 1, stretch.levelBefore);
  for (std::size_t i = 0; i < size; ++i) {
    sums[i + 1] = sums[i] + stretch.levels[i];
  }
  const auto sumAt = [&](std::ptrdiff_t k) {
    const auto first = static_cast<std::ptrdiff_t>(stretch.first);
    return sums[static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(k - first, 0, static_cast<std::ptrdiff_t>(size)))];
  };
  const auto meanDb = [&](std::ptrdiff_t first, std::ptrdiff_t last) {
    first = std::clamp<std::ptrdiff_t>(first, 0, static_cast<std::ptrdiff_t>(count));
    last = std::clamp<std::ptrdiff_t>(last, first, static_cast<std::ptrdiff_t>(count));
    if (last - first < around / 4) {
      return -200.0;  // too little sound on that side to judge against
    }
    return Db((sumAt(last) - sumAt(first)) / static_cast<double>(last - first));
  };
  // The quietest 30 ms in a row (one block for a stretch shorter than
  // that), so one lucky block does not make a gap deep.
  const auto floorOf = [&](std::size_t from, std::size_t to) {
    const std::size_t span = std::min<std::size_t>(3, to - from);
    double quietest = 1e300;
    for (std::size_t k = from; k + span <= to; ++k) {
      double power = 0.0;
      for (std::size_t j = k; j < k + span; ++j) {
        power += stretch.levels[j - stretch.first];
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
    ForEachRunAtMost(stretch, from, to, core, [&](std::size_t a, std::size_t b) {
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
    });
  };
  ForEachRunAtMost(stretch, stretch.first, stretch.End(), line,
                   [&](std::size_t first, std::size_t last) {
                     if (first > 0 && last < count) {
                       FindCores(first, last);
                     }
                   });
}

}  // namespace

std::vector<ItemGap> FindItemGaps(const QuietBlocks& quiet, double loudnessDb,
                                  const GapRules& rules) {
  std::vector<ItemGap> gaps;
  if (quiet.count == 0 || loudnessDb <= -200.0) {
    return gaps;
  }
  // Judged below the quietest block let go, where the recording's start
  // was too quiet to tell its loudness from.
  const double line = std::min(std::pow(10.0, (loudnessDb - rules.belowLoudnessDb) / 10.0),
                               std::nextafter(quiet.completeBelow, 0.0));
  for (const QuietStretch& stretch : quiet.stretches) {
    FindGapsIn(stretch, quiet.count, line, rules, gaps);
  }
  return gaps;
}

std::vector<ItemGap> FindItemGaps(const std::vector<BlockEvidence>& blocks, double loudnessDb,
                                  const GapRules& rules) {
  return FindItemGaps(QuietBlocks::AllOf(blocks), loudnessDb, rules);
}

}  // namespace tessaly::verification
