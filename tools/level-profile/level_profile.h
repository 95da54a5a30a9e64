// SPDX-License-Identifier: MIT
// A small summary of how loud a recording is over time, measured from the
// 16-bit stereo PCM the filter receives: one block per 100 ms holding the
// RMS level and the short-term loudness (EBU R 128, the 3 s window ending
// with the block). A three-hour recording is 108,000 blocks of 8 bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaly::levels {

// Levels below this are reported as it (digital silence has no finite level).
inline constexpr float kFloorDb = -120.0f;

struct LevelBlock {
  float rmsDbfs = kFloorDb;        // both channels, dB relative to full scale
  float shortTermLufs = kFloorDb;  // loudness of the last 3 s

  friend bool operator==(const LevelBlock&, const LevelBlock&) = default;
};

struct LevelProfile {
  double blockSeconds = 0.1;
  // Where the first block starts on the recording's timeline: block i covers
  // startSeconds + [i, i + 1) * blockSeconds.
  double startSeconds = 0.0;
  std::vector<LevelBlock> blocks;

  friend bool operator==(const LevelProfile&, const LevelProfile&) = default;
};

}  // namespace tessaly::levels
