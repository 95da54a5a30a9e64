// SPDX-License-Identifier: MIT
// Makes a recording's fingerprint beside the analysis, from copies of the
// audio on its way to the filter: one thread turns the audio into mono at
// the fingerprint's rate and cuts it into blocks of a few seconds, and a
// few more make the blocks' words side by side. The words are those a
// FingerprintBuilder makes of the same audio. At most a few seconds of
// audio wait for it; beyond that the analysis waits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "tools/fingerprint/audio_fingerprinter.h"
#include "tools/fingerprint/band_energies.h"
#include "tools/fingerprint/fingerprint_format.h"
#include "tools/fingerprint/mono_resampler.h"

namespace tessaly::fingerprint {

class ParallelFingerprinter final : public AudioFingerprinter {
 public:
  // Empty when the rate cannot be resampled or the transform is missing.
  static std::unique_ptr<ParallelFingerprinter> Create(std::uint32_t sampleRate);
  ~ParallelFingerprinter() override;
  ParallelFingerprinter(const ParallelFingerprinter&) = delete;
  ParallelFingerprinter& operator=(const ParallelFingerprinter&) = delete;

  void Add(std::span<const std::int16_t> interleaved) override;
  // Waits for the audio given so far; call once.
  Fingerprint Finish() override;

 private:
  struct Block {
    std::size_t index = 0;
    std::vector<float> mono;  // from the window before its first word's
  };

  ParallelFingerprinter(std::unique_ptr<MonoResampler> resampler,
                        std::vector<std::unique_ptr<BandEnergies>> bands);
  void Cut();                   // audio to mono blocks
  void Word(std::size_t band);  // blocks to words
  void Send(Block block);
  void Stop();

  static constexpr std::size_t kMostWaiting = 64;       // buffers, a few seconds of audio
  static constexpr std::size_t kBlockWords = 256;       // about 4 s
  static constexpr std::size_t kMostBlocksWaiting = 8;  // per word maker, about 16 s in all
  std::unique_ptr<MonoResampler> resampler_;
  std::vector<std::unique_ptr<BandEnergies>> bands_;  // one per word maker
  std::mutex mutex_;
  std::condition_variable audioChanged_;   // audio waiting, or room for more
  std::condition_variable blocksChanged_;  // blocks waiting, or room for more
  std::deque<std::vector<std::int16_t>> waiting_;
  std::deque<Block> blocks_;
  std::map<std::size_t, Fingerprint> worded_;
  bool ended_ = false;  // no more audio
  bool cut_ = false;    // no more blocks
  std::thread cutter_;
  std::vector<std::thread> wordMakers_;
};

}  // namespace tessaly::fingerprint
