// SPDX-License-Identifier: MIT
// A PCM producer for graph tests that never ends the stream by itself: it
// fills every buffer and lets the test wait until it has been called `after`
// times, so the test can stop the graph in mid-stream.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "graph/audio_graph.h"

namespace tessaly::test {

class EndlessProducer {
 public:
  // `sample(i)` is the value of interleaved sample i of every buffer.
  EndlessProducer(int after, std::function<std::int16_t(std::int64_t)> sample)
      : after_(after), sample_(std::move(sample)) {}

  graph::PcmProducer Producer() {
    return [this](std::int16_t* out, std::int64_t frames) -> std::int64_t {
      for (std::int64_t i = 0; i < frames * 2; ++i) out[i] = sample_(i);
      std::lock_guard lock(mutex_);
      if (++calls_ == after_) reached_.notify_all();
      return frames;
    };
  }

  void WaitUntilReached() {
    std::unique_lock lock(mutex_);
    reached_.wait(lock, [this] { return calls_ >= after_; });
  }

 private:
  int after_;
  std::function<std::int16_t(std::int64_t)> sample_;
  int calls_ = 0;
  std::mutex mutex_;
  std::condition_variable reached_;
};

}  // namespace tessaly::test
