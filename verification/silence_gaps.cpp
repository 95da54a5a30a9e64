#include "verification/silence_gaps.h"

namespace tessaly::verification {

std::vector<SilenceGap> FindSilenceGaps(const std::vector<BlockLevels>& blocks,
                                        double loudnessLufs, const GapRules& rules) {
  std::vector<SilenceGap> gaps;
  const double threshold = loudnessLufs - rules.belowLoudnessDb;
  std::size_t i = 0;
  while (i < blocks.size()) {
    if (blocks[i].levelDb >= threshold) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < blocks.size() && blocks[end].levelDb < threshold) {
      ++end;
    }
    const SilenceGap gap{static_cast<double>(i) * kBlockSeconds,
                         static_cast<double>(end) * kBlockSeconds};
    if (gap.end - gap.start <= rules.longestSeconds + 1e-9) {
      gaps.push_back(gap);
    }
    i = end;
  }
  return gaps;
}

}  // namespace tessaly::verification
