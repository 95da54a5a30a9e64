#include "verification/item_gaps.h"

#include <algorithm>
#include <cmath>

namespace tessaly::verification {
namespace {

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
    const std::size_t length = end - i;
    if (length <= longest && i > 0 && end < count) {
      // The floor: the quietest three blocks in a row (one block for a gap
      // shorter than that), so one lucky block does not make a gap deep.
      const std::size_t span = std::min<std::size_t>(3, length);
      double quietest = 1e300;
      for (std::size_t k = i; k + span <= end; ++k) {
        double power = 0.0;
        for (std::size_t j = k; j < k + span; ++j) {
          power += blocks[j].level;
        }
        quietest = std::min(quietest, power / static_cast<double>(span));
      }
      const double floorDb = std::max(-200.0, Db(quietest));
      const auto first = static_cast<std::ptrdiff_t>(i);
      const auto last = static_cast<std::ptrdiff_t>(end);
      const double before = meanDb(first - around, first);
      const double after = meanDb(last, last + around);
      const double depth = std::min(before, after) - std::max(floorDb, -120.0);
      if (depth >= rules.fewestDepthDb) {
        ItemGap gap;
        gap.start = static_cast<double>(i) * kBlockSeconds;
        gap.end = static_cast<double>(end) * kBlockSeconds;
        gap.floorDb = static_cast<float>(floorDb);
        gap.depthDb = static_cast<float>(depth);
        gaps.push_back(gap);
      }
    }
    i = end;
  }
  return gaps;
}

}  // namespace tessaly::verification
