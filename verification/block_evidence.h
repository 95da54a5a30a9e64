// What the detection pass knows of a recording's sound: one small record
// per 10 ms block of the decoded 16-bit stereo, measured in whatever chunks
// of whole frames the audio arrives, and the same whatever the chunks (the
// sums behind each record are exact integers).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "verification/stereo_moments.h"

namespace tessaly::verification {

inline constexpr double kBlockSeconds = 0.01;

// Powers of one block with its DC removed (each block's own mean taken out,
// so an offset in the chain does not fill the silences), dB relative to a
// full-scale square wave on one channel; -200 for none at all.
struct BlockEvidence {
  float levelDb = -200.0f;  // mean power of the two channels
  float sideDb = -200.0f;   // of (R - L) / 2: the stereo part
  float slopeDb = -200.0f;  // of the mid's first difference: the bright part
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

// The recording's loudness in the manner of ITU-R BS.1770 (400 ms windows
// every 100 ms, an absolute gate at -70 and a relative gate 10 dB below the
// mean of what passed), over the plain channel powers without K-weighting.
// -200 when nothing passes the gates.
double GatedLoudnessDb(const std::vector<BlockEvidence>& blocks);

}  // namespace tessaly::verification
