// SPDX-License-Identifier: MIT
// The 10 ms blocks summed to tenths of a second, with running sums, so the
// detection pass can ask for the sound of any stretch of the recording in
// constant time: its loudness, how bright and how wide it is, and how much
// its level moves.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/verification/block_evidence.h"

namespace tessaly::verification {

inline constexpr double kTenthSeconds = 0.1;
inline constexpr std::size_t kBlocksPerTenth = 10;

// The mean powers of one tenth's ten blocks.
struct TenthSound {
  double level = 0.0;
  double slope = 0.0;
  double side = 0.0;
};

// The sound of one stretch, in dB.
struct StretchSound {
  double loudnessDb = -200.0;   // mean power
  double brightnessDb = -30.0;  // slope power against the mean power, at least -30
  double widthDb = -30.0;       // side power against the mean power, at least -30
  double levelSpreadDb = 0.0;   // standard deviation of the momentary (400 ms) levels that sound
  double soundingShare = 0.0;   // share of tenths louder than the recording's quiet line
};

class SoundSummary {
 public:
  // `quietLineDb`: tenths below it count as silent for the spread and share.
  SoundSummary(const std::vector<TenthSound>& tenths, double quietLineDb);

  std::size_t Tenths() const { return power_.size() - 1; }
  // The tenths [first, last), clamped to the recording.
  StretchSound Of(std::ptrdiff_t first, std::ptrdiff_t last) const;
  // The same in seconds.
  StretchSound OfSeconds(double from, double to) const;

 private:
  // Running sums from the start: entry k covers tenths [0, k).
  std::vector<double> power_, slope_, side_;
  std::vector<double> soundingLevel_, soundingLevelSquared_, sounding_;
};

}  // namespace tessaly::verification
