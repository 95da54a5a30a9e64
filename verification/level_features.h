// Per-100 ms level features of a stereo recording, measured from decoded
// 16-bit PCM in whatever chunks it arrives: the louder channel's level, how
// much of the sound differs between the channels, and the K-weighted
// loudness (libebur128). Memory grows by one small record per 100 ms.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tessaly::verification {

inline constexpr double kBlockSeconds = 0.1;

struct BlockLevels {
  float levelDb = -200.0f;       // mean square of the louder channel, dBFS
  float sideDb = -200.0f;        // (L - R) / 2 relative to (L + R) / 2, dB
  float loudnessLufs = -200.0f;  // K-weighted loudness of the block alone
};

class LevelFeatureCollector {
 public:
  explicit LevelFeatureCollector(std::uint32_t sampleRate);
  ~LevelFeatureCollector();
  LevelFeatureCollector(const LevelFeatureCollector&) = delete;
  LevelFeatureCollector& operator=(const LevelFeatureCollector&) = delete;

  // Interleaved stereo; any length (an odd trailing sample is ignored).
  void Add(std::span<const std::int16_t> interleaved);
  // Closes a last partial block of at least half a block.
  void Finish();

  const std::vector<BlockLevels>& Blocks() const { return blocks_; }
  // Integrated loudness of everything added (gated, LUFS); -200 for silence.
  double IntegratedLoudness() const;

 private:
  void CloseBlock();

  std::uint32_t framesPerBlock_;
  std::uint32_t framesInBlock_ = 0;
  std::int64_t sumLeft_ = 0, sumRight_ = 0, sumMid_ = 0, sumSide_ = 0;
  struct LoudnessMeter;  // libebur128's state
  std::unique_ptr<LoudnessMeter> meter_;
  std::vector<BlockLevels> blocks_;
  bool finished_ = false;
};

}  // namespace tessaly::verification
