// SPDX-License-Identifier: MIT
// How many threads decode the chunks of one stream, decided from what the
// reader sees as it takes the chunks in order: a thread is added when the
// reader waits on the decoders, and taken away again when the chunks did not
// come faster with it. So the count follows the processor, the load and the
// codec of each run instead of a number fixed in advance.
//
// Adding thread n + 1 to n threads busy decoding can speed the chunks up by a
// factor of (n + 1) / n at best. The added thread is kept when the chunks
// come at least half that gain faster, measured over as many chunks as are
// in flight after it (once the n chunks already being decoded are taken),
// against as many before it; otherwise it is taken away, and another is
// tried only once the chunks taken have doubled: the decoders have stopped
// being what holds the reader up (the analysis, the demuxer or the cores
// are), and a thread that only waits costs memory and hand-offs.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

namespace tessaly::cut {

class DecodeThreadCount {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Change { kNone, kAdd, kRemove };

  // Starts at `first` threads (at most `most`, at least 1), never more than
  // `most`; `queuedChunks` chunks are in flight beyond one a thread.
  DecodeThreadCount(int first, int most, std::size_t queuedChunks);

  // The reader has taken the next chunk at `at`; `waitedOnDecoders` when it
  // had to wait for it while chunks already read waited for a thread. Says
  // whether a thread is to be added or taken away now (Threads() counts it
  // already).
  Change ChunkTaken(Clock::time_point at, bool waitedOnDecoders);

  int Threads() const { return threads_; }

 private:
  // Seconds per chunk between take `from` and take `to` (counted from 0).
  double SecondsPerChunk(std::size_t from, std::size_t to) const;
  std::size_t ChunksInFlight() const { return static_cast<std::size_t>(threads_) + queued_; }

  int threads_;
  const int most_;
  const std::size_t queued_;
  std::vector<Clock::time_point> taken_;  // when each chunk was taken, in order
  int waitsInARow_ = 0;
  std::size_t retryAt_ = 0;  // no thread is added before this take
  // The trial of the thread added last: the chunks taken before it against
  // those between take `trialFrom_` and take `trialTo_`.
  bool onTrial_ = false;
  double secondsBefore_ = 0.0;
  std::size_t trialFrom_ = 0;
  std::size_t trialTo_ = 0;
};

}  // namespace tessaly::cut
