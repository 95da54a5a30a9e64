#include "verification/silence_gaps.h"

#include <algorithm>

namespace tessaly::verification {
namespace {

// The median level of blocks [first, last), or -200 when there are none.
float MedianLevel(const std::vector<BlockLevels>& blocks, std::size_t first, std::size_t last) {
  if (first >= last) {
    return -200.0f;
  }
  std::vector<float> levels;
  for (std::size_t i = first; i < last; ++i) {
    levels.push_back(blocks[i].levelDb);
  }
  const auto middle = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2);
  std::nth_element(levels.begin(), middle, levels.end());
  return *middle;
}

// The lowest level of blocks [first, last), which must not be empty.
float QuietestLevel(const std::vector<BlockLevels>& blocks, std::size_t first, std::size_t last) {
  float quietest = blocks[first].levelDb;
  for (std::size_t i = first + 1; i < last; ++i) {
    quietest = std::min(quietest, blocks[i].levelDb);
  }
  return quietest;
}

}  // namespace

std::vector<SilenceGap> FindSilenceGaps(const std::vector<BlockLevels>& blocks, double loudnessDb,
                                        const GapRules& rules) {
  std::vector<SilenceGap> gaps;
  const double threshold = loudnessDb - rules.belowLoudnessDb;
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
    const std::size_t sides = std::min<std::size_t>(2, end - i);
    const SilenceGap gap{
        static_cast<double>(i) * kBlockSeconds, static_cast<double>(end) * kBlockSeconds,
        QuietestLevel(blocks, i, i + sides), QuietestLevel(blocks, end - sides, end)};
    float loudestInGap = -200.0f;
    for (std::size_t b = i; b < end; ++b) {
      loudestInGap = std::max(loudestInGap, blocks[b].levelDb);
    }
    const auto around = static_cast<std::size_t>(rules.surroundingSeconds / kBlockSeconds + 0.5);
    const float surroundings =
        std::max(MedianLevel(blocks, i >= around ? i - around : 0, i),
                 MedianLevel(blocks, end, std::min(blocks.size(), end + around)));
    if (gap.end - gap.start <= rules.longestSeconds + 1e-9 &&
        loudestInGap <= surroundings - rules.belowSurroundingsDb) {
      gaps.push_back(gap);
    }
    i = end;
  }
  return gaps;
}

}  // namespace tessaly::verification
