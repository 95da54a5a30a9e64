// SPDX-License-Identifier: MIT
#include "tools/verification/block_digest.h"

#include <algorithm>
#include <cmath>

namespace tessaly::verification {

BlockDigest::BlockDigest(const GapRules& gaps)
    : quiet_(gaps.belowLoudnessDb,
             static_cast<std::size_t>(std::lround(gaps.surroundingSeconds / kBlockSeconds))) {}

void BlockDigest::Add(const BlockEvidence& block) {
  tenth_.level += block.level;
  tenth_.slope += block.slope;
  tenth_.side += block.side;
  recent_[blocks_ % kWindowBlocks] = block.level;
  ++blocks_;
  if (blocks_ % kBlocksPerTenth == 0) {
    tenths_.push_back({tenth_.level / kBlocksPerTenth, tenth_.slope / kBlocksPerTenth,
                       tenth_.side / kBlocksPerTenth});
    tenth_ = {};
  }
  if (blocks_ >= kWindowBlocks && (blocks_ - kWindowBlocks) % kWindowHop == 0) {
    // Added up from the window's first block, as a meter would.
    double power = 0.0;
    for (std::size_t k = blocks_ - kWindowBlocks; k < blocks_; ++k) {
      power += recent_[k % kWindowBlocks];
    }
    windows_.push_back(power / kWindowBlocks);
    loudestWindow_ = std::max(loudestWindow_, windows_.back());
  }
  quiet_.Add(block.level, loudestWindow_);
}

BlockSummary BlockDigest::Finish() {
  BlockSummary summary;
  summary.tenths = std::move(tenths_);
  summary.quiet = quiet_.Finish(loudestWindow_);
  summary.loudnessDb = GatedLoudnessDb(windows_);
  windows_ = {};  // read once: not held through the decision
  return summary;
}

BlockSummary Summarise(const std::vector<BlockEvidence>& blocks, const GapRules& gaps) {
  BlockDigest digest(gaps);
  for (const BlockEvidence& block : blocks) {
    digest.Add(block);
  }
  return digest.Finish();
}

double GatedLoudnessDb(const std::vector<double>& windows) {
  const auto gatedMean = [&](double gate) {
    double sum = 0.0;
    std::size_t count = 0;
    for (const double power : windows) {
      if (power > gate) {
        sum += power;
        ++count;
      }
    }
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
  };
  const double absolute = gatedMean(std::pow(10.0, -70.0 / 10.0));
  if (absolute <= 0.0) {
    return -200.0;
  }
  const double relative = gatedMean(absolute * std::pow(10.0, -10.0 / 10.0));
  return 10.0 * std::log10(relative);
}

double GatedLoudnessDb(const std::vector<BlockEvidence>& blocks) {
  return Summarise(blocks).loudnessDb;
}

}  // namespace tessaly::verification
