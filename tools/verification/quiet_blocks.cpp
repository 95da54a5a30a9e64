// SPDX-License-Identifier: MIT
#include "tools/verification/quiet_blocks.h"

#include <algorithm>
#include <cmath>

namespace tessaly::verification {
namespace {

// How far past a block the keeper looks for the recording's loud parts
// before it judges the block: 30 s. A recording quieter than its own
// loudness for longer than this at its start is the only one judged below
// its gap line; 12 KB of pending blocks is what it costs.
constexpr std::size_t kLookaheadBlocks = 3000;

}  // namespace

QuietBlocks QuietBlocks::AllOf(const std::vector<BlockEvidence>& blocks) {
  QuietBlocks all;
  all.count = blocks.size();
  QuietStretch stretch;
  stretch.levels.reserve(blocks.size());
  for (const BlockEvidence& block : blocks) {
    stretch.levels.push_back(block.level);
  }
  all.stretches.push_back(std::move(stretch));
  return all;
}

QuietBlockKeeper::QuietBlockKeeper(double quietBelowLoudestDb, std::size_t surroundingBlocks)
    : quietFactor_(std::pow(10.0, -quietBelowLoudestDb / 10.0)),
      around_(surroundingBlocks),
      lookahead_(kLookaheadBlocks) {}

void QuietBlockKeeper::Add(float level, double loudestPower) {
  pending_.push_back(level);
  ++kept_.count;
  if (pending_.size() > lookahead_ + around_) {
    // Judge every block whose surroundings reach back to the first one
    // pending, so it is kept if any of them is quiet.
    JudgeUpTo(pendingFirst_ + around_ + 1, loudestPower);
    LetGoOfFirst();
  }
}

QuietBlocks QuietBlockKeeper::Finish(double loudestPower) {
  JudgeUpTo(kept_.count, loudestPower);
  while (!pending_.empty()) {
    LetGoOfFirst();
  }
  return std::move(kept_);
}

void QuietBlockKeeper::JudgeUpTo(std::size_t end, double loudestPower) {
  const double line = loudestPower * quietFactor_;
  for (; judged_ < end; ++judged_) {
    const float level = pending_[judged_ - pendingFirst_];
    if (level <= line) {
      keepEnd_ = std::max(keepEnd_, judged_ + around_ + 1);
    } else {
      kept_.completeBelow = std::min(kept_.completeBelow, static_cast<double>(level));
    }
  }
}

void QuietBlockKeeper::LetGoOfFirst() {
  const float level = pending_.front();
  if (pendingFirst_ < keepEnd_) {
    if (kept_.stretches.empty() || kept_.stretches.back().End() != pendingFirst_) {
      kept_.stretches.push_back({pendingFirst_, levelBeforePending_, {}});
    }
    kept_.stretches.back().levels.push_back(level);
  }
  // In index order, as the gap search adds them up.
  levelBeforePending_ += level;
  pending_.pop_front();
  ++pendingFirst_;
}

}  // namespace tessaly::verification
