// SPDX-License-Identifier: MIT
// What the detection pass keeps of a recording's 10 ms blocks, taken one at
// a time as they are measured: each tenth of a second's sound, the
// loudness windows, and the blocks the gap search reads (only near quiet
// ones). So it grows by the tenth of a second, not by the block.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "tools/verification/block_evidence.h"
#include "tools/verification/item_gaps.h"
#include "tools/verification/quiet_blocks.h"
#include "tools/verification/sound_summary.h"

namespace tessaly::verification {

struct BlockSummary {
  std::vector<TenthSound> tenths;  // whole tenths only
  QuietBlocks quiet;
  double loudnessDb = -200.0;  // as GatedLoudnessDb
};

class BlockDigest {
 public:
  // `gaps`: how far under the loudness a gap lies, and the surroundings it
  // is judged against, which decide the blocks kept for it.
  explicit BlockDigest(const GapRules& gaps = {});

  void Add(const BlockEvidence& block);
  BlockSummary Finish();

 private:
  static constexpr std::size_t kWindowBlocks = 40;  // 400 ms
  static constexpr std::size_t kWindowHop = 10;     // 100 ms

  std::vector<TenthSound> tenths_;
  TenthSound tenth_;  // the sums of the tenth under way
  std::size_t blocks_ = 0;
  std::array<float, kWindowBlocks>
      recent_{};                 // the last window's levels, by index modulo its length
  std::vector<double> windows_;  // mean powers of the loudness windows
  double loudestWindow_ = 0.0;
  QuietBlockKeeper quiet_;
};

// The digest of blocks at hand.
BlockSummary Summarise(const std::vector<BlockEvidence>& blocks, const GapRules& gaps = {});

// The recording's loudness in the manner of ITU-R BS.1770 (400 ms windows
// every 100 ms, an absolute gate at -70 and a relative gate 10 dB below the
// mean of what passed), over the plain channel powers without K-weighting,
// from the windows' mean powers. -200 when nothing passes the gates.
double GatedLoudnessDb(const std::vector<double>& windowPowers);
// The same from blocks at hand.
double GatedLoudnessDb(const std::vector<BlockEvidence>& blocks);

}  // namespace tessaly::verification
