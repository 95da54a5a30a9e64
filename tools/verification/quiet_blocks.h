// SPDX-License-Identifier: MIT
// The 10 ms blocks the gap search reads, kept while the recording streams
// past: every block near a quiet one, with the blocks around it that its
// depth is measured against. The rest of the recording is only counted, so
// a loud hour costs next to nothing and a quiet one its quiet stretches.
//
// Which blocks are quiet depends on the recording's loudness, known only at
// its end. The keeper judges each block against the loudest 400 ms so far,
// looking some way ahead of it; the gated loudness never exceeds its
// loudest window, so a block under the gap line is always kept, unless the
// recording's first stretch is quieter than all the rest. Then the gaps are
// judged below the quietest block it did let go (`completeBelow`).
#pragma once

#include <cstddef>
#include <deque>
#include <limits>
#include <vector>

#include "tools/verification/block_evidence.h"

namespace tessaly::verification {

// A run of consecutive blocks' levels (mean powers, as in BlockEvidence).
struct QuietStretch {
  std::size_t first = 0;     // the index of its first block
  double levelBefore = 0.0;  // the levels of every block before it, added up in order
  std::vector<float> levels;
  std::size_t End() const { return first + levels.size(); }
};

struct QuietBlocks {
  std::size_t count = 0;                // the recording's blocks, kept or not
  std::vector<QuietStretch> stretches;  // in order, none touching the next
  // Every block quieter than this lies in a stretch, with the surroundings
  // it is judged against.
  double completeBelow = std::numeric_limits<double>::infinity();

  // Every block kept: one stretch.
  static QuietBlocks AllOf(const std::vector<BlockEvidence>& blocks);
};

class QuietBlockKeeper {
 public:
  // Blocks more than `quietBelowLoudestDb` under the loudest window so far
  // are quiet; `surroundingBlocks` are kept on either side of each.
  QuietBlockKeeper(double quietBelowLoudestDb, std::size_t surroundingBlocks);

  // The next block's level, and the loudest window power measured so far.
  void Add(float level, double loudestPower);
  QuietBlocks Finish(double loudestPower);

 private:
  void JudgeUpTo(std::size_t end, double loudestPower);
  void LetGoOfFirst();

  double quietFactor_;
  std::size_t around_;
  std::size_t lookahead_;
  std::deque<float> pending_;     // the latest blocks, not yet kept or let go
  std::size_t pendingFirst_ = 0;  // the index of pending_.front()
  double levelBeforePending_ = 0.0;
  std::size_t judged_ = 0;   // blocks before this index are judged
  std::size_t keepEnd_ = 0;  // blocks before this index near a quiet one are kept
  QuietBlocks kept_;
};

}  // namespace tessaly::verification
