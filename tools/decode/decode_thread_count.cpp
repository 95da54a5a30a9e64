// SPDX-License-Identifier: MIT
#include "tools/decode/decode_thread_count.h"

#include <algorithm>

namespace tessaly::cut {
namespace {

// Waiting on one chunk may be a hiccup of a loaded machine; waiting on two
// in a row is the decoders' pace.
constexpr int kWaitsBeforeAnotherThread = 2;
// Chunks a thread is judged over, in chunks in flight.
constexpr std::size_t kWindowsOfChunksInFlight = 3;

}  // namespace

DecodeThreadCount::DecodeThreadCount(int first, int most, std::size_t queuedChunks)
    : threads_(std::clamp(first, 1, std::max(most, 1))),
      most_(std::max(most, 1)),
      queued_(queuedChunks) {}

double DecodeThreadCount::SecondsPerChunk(std::size_t from, std::size_t to) const {
  const std::chrono::duration<double> span = taken_[to] - taken_[from];
  return span.count() / static_cast<double>(to - from);
}

DecodeThreadCount::Change DecodeThreadCount::ChunkTaken(Clock::time_point at,
                                                        bool waitedOnDecoders) {
  const std::size_t take = taken_.size();
  taken_.push_back(at);
  if (onTrial_) {
    if (take < trialTo_) return Change::kNone;
    onTrial_ = false;
    const int before = threads_ - 1;
    const double wantedGain = 1.0 + 0.5 / static_cast<double>(before);
    if (SecondsPerChunk(trialFrom_, trialTo_) * wantedGain <= secondsBefore_) {
      return Change::kNone;
    }
    threads_ = before;
    // Judged on a few milliseconds of a shared machine, a thread may be
    // taken away wrongly: another is tried once as many chunks again have
    // been taken, so the tries grow rarer as they keep failing.
    retryAt_ = 2 * take;
    return Change::kRemove;
  }
  // The first chunk is waited for however many decode.
  waitsInARow_ = waitedOnDecoders && take > 0 ? waitsInARow_ + 1 : 0;
  if (take < retryAt_ || threads_ >= most_ || waitsInARow_ < kWaitsBeforeAnotherThread) {
    return Change::kNone;
  }
  waitsInARow_ = 0;
  const auto busy = static_cast<std::size_t>(threads_);
  ++threads_;
  // Measured between takes from the second chunk on (the first waits for
  // the start-up), over a few times as many chunks as are in flight now:
  // chunks come in bursts, as threads finish together. The chunks the other
  // threads are decoding come no sooner for the new thread: it is judged on
  // those after them.
  const std::size_t window = kWindowsOfChunksInFlight * ChunksInFlight();
  const std::size_t from = std::max<std::size_t>(1, take > window ? take - window : 1);
  if (take > from) {
    onTrial_ = true;
    secondsBefore_ = SecondsPerChunk(from, take);
    trialFrom_ = take + busy;
    trialTo_ = trialFrom_ + window;
  }
  return Change::kAdd;
}

}  // namespace tessaly::cut
