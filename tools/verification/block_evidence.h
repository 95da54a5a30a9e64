// SPDX-License-Identifier: MIT
// What the detection pass knows of a recording's sound: one small record
// per 10 ms block of the decoded 16-bit stereo, measured in whatever chunks
// of whole frames the audio arrives, and the same whatever the chunks (the
// sums behind each record are exact integers).
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tools/verification/stereo_moments.h"

namespace tessaly::verification {

inline constexpr double kBlockSeconds = 0.01;

// Powers of one block with its DC removed (each block's own mean taken out,
// so an offset in the chain does not fill the silences), relative to a
// full-scale square wave on one channel. Kept as powers, not in dB: the
// detection pass mostly adds them up, and a logarithm per block would cost
// more than measuring it.
struct BlockEvidence {
  float level = 0.0f;  // mean power of the two channels
  float side = 0.0f;   // of (R - L) / 2: the stereo part
  float slope = 0.0f;  // of the mid's first difference: the bright part

  static BlockEvidence FromDb(double levelDb, double sideDb, double slopeDb);
  double LevelDb() const { return PowerDb(level); }
  double SideDb() const { return PowerDb(side); }
  double SlopeDb() const { return PowerDb(slope); }
  // dB of a power; -200 for none at all.
  static double PowerDb(double power);
};

class EvidenceCollector {
 public:
  explicit EvidenceCollector(std::uint32_t sampleRate);

  // Interleaved stereo; any number of whole frames.
  void Add(std::span<const std::int16_t> interleaved);
  // The same for frames on their way to `to` (room for all of them, not
  // overlapping): copies them there and measures them on the same pass.
  void Copy(std::span<const std::int16_t> interleaved, std::int16_t* to);
  // Closes a last partial block of at least half a block.
  void Finish();

  const std::vector<BlockEvidence>& Blocks() const { return blocks_; }
  // The blocks closed so far, leaving none behind: taken as they come, they
  // cost the collector nothing in the recording's length.
  std::vector<BlockEvidence> TakeBlocks() { return std::exchange(blocks_, {}); }

 private:
  void Measure(std::span<const std::int16_t> interleaved, std::int16_t* to);
  void CloseBlock();

  StereoMomentSum sum_;
  std::uint32_t framesPerBlock_;
  std::uint32_t framesInBlock_ = 0;
  std::int16_t previousMid_ = 0;
  StereoMoments block_;
  std::vector<BlockEvidence> blocks_;
  bool finished_ = false;
};

}  // namespace tessaly::verification
