// SPDX-License-Identifier: MIT
// Builds a LevelProfile from interleaved 16-bit stereo PCM handed over in
// pieces of any size; the result does not depend on how the stream was cut.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "tools/level-profile/level_profile.h"

namespace tessaly::levels {

class LevelProfileCollector {
 public:
  // `sampleRate` in Hz (at least 10).
  explicit LevelProfileCollector(std::uint32_t sampleRate);
  ~LevelProfileCollector();
  LevelProfileCollector(const LevelProfileCollector&) = delete;
  LevelProfileCollector& operator=(const LevelProfileCollector&) = delete;

  // An odd trailing sample (half a frame) is ignored.
  void Add(std::span<const std::int16_t> interleavedStereo);

  // The profile so far, the last partial block included.
  LevelProfile Finish();

 private:
  void CloseBlock();

  class Loudness;
  std::uint32_t sampleRate_;
  std::uint32_t framesPerBlock_;
  std::uint32_t framesInBlock_ = 0;
  double sumOfSquares_ = 0.0;
  std::unique_ptr<Loudness> loudness_;
  LevelProfile profile_;
};

}  // namespace tessaly::levels
