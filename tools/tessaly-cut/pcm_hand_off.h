// SPDX-License-Identifier: MIT
// Hands the audio one filter graph pulls on to a second graph's streaming
// thread, so a second filter analyses the same samples without a second
// decode. The queue holds a few buffers: the faster graph waits for the
// slower, and memory stays flat however long the recording.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

namespace tessaly::cut {

class PcmHandOff {
 public:
  explicit PcmHandOff(std::size_t buffers) : capacity_(buffers == 0 ? 1 : buffers) {}

  // Queues a copy of `interleaved`; waits while the queue is full. Dropped
  // once the hand-off is closed.
  void Give(std::span<const std::int16_t> interleaved);

  // Fills `interleaved` from what was given, in order; waits for audio.
  // Returns how many samples it wrote (whole stereo frames as given), 0
  // once the hand-off is closed and drained.
  std::size_t Take(std::span<std::int16_t> interleaved);

  // No more audio: the taker drains what is queued, then sees the end; a
  // giver waiting on a full queue is released. Either side may close.
  void Close();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::int16_t>> queued_;
  std::size_t frontRead_ = 0;  // samples of the front buffer already taken
  std::size_t capacity_;
  bool closed_ = false;
};

}  // namespace tessaly::cut
