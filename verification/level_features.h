// Per-100 ms levels of a stereo recording, measured from decoded 16-bit PCM
// in whatever chunks of whole frames it arrives, and the recording's own
// loudness from them. Memory grows by one small record per 100 ms.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "verification/stereo_squares.h"

namespace tessaly::verification {

inline constexpr double kBlockSeconds = 0.1;

struct BlockLevels {
  float levelDb = -200.0f;  // mean square of the louder channel, dBFS
  float powerDb = -200.0f;  // mean squares of both channels summed, dB
};

class LevelFeatureCollector {
 public:
  explicit LevelFeatureCollector(std::uint32_t sampleRate);

  // Interleaved stereo; any number of whole frames.
  void Add(std::span<const std::int16_t> interleaved);
  // The same for frames on their way to `to` (room for all of them, not
  // overlapping): copies them there and measures them on the same pass.
  void Copy(std::span<const std::int16_t> interleaved, std::int16_t* to);
  // Closes a last partial block of at least half a block.
  void Finish();

  // Complete after Finish (the levels of the blocks are worked out a batch
  // of blocks at a time).
  const std::vector<BlockLevels>& Blocks() const { return blocks_; }

 private:
  void Measure(std::span<const std::int16_t> interleaved, std::int16_t* to);
  void CloseBlock();
  void ConvertPending();

  // A closed block's sums, not yet turned into levels: converting a few
  // seconds of blocks in one go keeps the logarithm's code and tables in
  // the cache, which one block every 100 ms of audio would not.
  struct PendingBlock {
    std::int64_t left = 0, right = 0;
    std::uint32_t frames = 0;
  };

  StereoSquareSum sumSquares_;
  std::uint32_t framesPerBlock_;
  std::uint32_t framesInBlock_ = 0;
  std::int64_t sumLeft_ = 0, sumRight_ = 0;
  std::array<PendingBlock, 64> pending_{};
  std::size_t pendingCount_ = 0;
  std::vector<BlockLevels> blocks_;
  bool finished_ = false;
};

// The recording's loudness in the manner of ITU-R BS.1770: 400 ms windows
// every 100 ms, an absolute gate at -70 and a relative gate 10 dB below the
// mean of what passed it; but over the plain channel powers, without the
// K-weighting filter (which would cost more than the whole analysis).
// -200 when nothing passes the gates.
double GatedLoudnessDb(const std::vector<BlockLevels>& blocks);

}  // namespace tessaly::verification
