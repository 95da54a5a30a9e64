// SPDX-License-Identifier: MIT
// Makes a recording's fingerprint on a thread of its own, beside the
// analysis, from copies of the audio on its way to the filter. At most a few
// seconds of audio wait for it; beyond that the analysis waits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "tools/fingerprint/audio_fingerprinter.h"

namespace tessaly::cut {

class FingerprintThread {
 public:
  explicit FingerprintThread(std::unique_ptr<fingerprint::AudioFingerprinter> builder);
  ~FingerprintThread();
  FingerprintThread(const FingerprintThread&) = delete;
  FingerprintThread& operator=(const FingerprintThread&) = delete;

  void Add(std::span<const std::int16_t> interleaved);
  // Waits for the audio given so far; call once.
  fingerprint::Fingerprint Finish();

 private:
  void Work();

  static constexpr std::size_t kMostWaiting = 64;  // buffers, a few seconds of audio
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::int16_t>> waiting_;
  bool ended_ = false;
  std::unique_ptr<fingerprint::AudioFingerprinter> builder_;
  fingerprint::Fingerprint made_;
  std::thread worker_;
};

}  // namespace tessaly::cut
