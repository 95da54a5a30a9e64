// SPDX-License-Identifier: MIT
#include "tools/decode/decode_ahead.h"

#include <algorithm>
#include <cstring>

namespace tessaly::cut {

// Runs a fill function on its own thread into a ring of PCM buffers, which Read empties on the
// consumer's thread. Produce takes a free slot, fills it without the lock and publishes it; Read
// copies from the front slot and hands it back once used up. The mutex guards the ring's counters
// and flags, while a slot's samples belong to one side at a time. The thread starts last, once the
// buffers have their size, and Stop joins it.
DecodeAhead::DecodeAhead(Fill fill, std::size_t framesPerBuffer, std::size_t bufferCount, Copy copy)
    : fill_(std::move(fill)),
      copy_(std::move(copy)),
      pool_(std::max<std::size_t>(bufferCount, 1)),
      batch_(std::max<std::size_t>(pool_.size() / 2, 1)) {
  for (Buffer& buffer : pool_) {
    buffer.interleaved.resize(2 * std::max<std::size_t>(framesPerBuffer, 1));
  }
  thread_ = std::thread([this] { Produce(); });
}

DecodeAhead::~DecodeAhead() {
  Stop();
}

void DecodeAhead::Produce() {
  try {
    while (Buffer* buffer = FreeBuffer()) {
      // Written outside the lock: the consumer reads only published buffers.
      buffer->frames = std::min(fill_(buffer->interleaved), buffer->interleaved.size() / 2);
      if (buffer->frames == 0) {
        break;
      }
      Publish();
    }
    EndStream(nullptr);
  } catch (...) {
    EndStream(std::current_exception());
  }
}

DecodeAhead::Buffer* DecodeAhead::FreeBuffer() {
  std::unique_lock lock(mutex_);
  if (ready_ == pool_.size()) {
    producerWaiting_ = true;
    // With 6 buffers batch_ is 3: a producer that found all 6 full sleeps until 3 are left, not
    // until the first is freed.
    freed_.wait(lock, [this] { return stopRequested_ || ready_ + batch_ <= pool_.size(); });
    producerWaiting_ = false;
  }
  // The slot after the last ready one: front_ 4 and ready_ 3 of 6 give slot 1.
  return stopRequested_ ? nullptr : &pool_[(front_ + ready_) % pool_.size()];
}

void DecodeAhead::Publish() {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    ++ready_;
    // With fewer than batch_ ready the consumer would only go back to sleep; a stream ending short
    // of that wakes it through EndStream.
    wake = consumerWaiting_ && ready_ >= batch_;
  }
  if (wake) {
    published_.notify_one();
  }
}

void DecodeAhead::EndStream(std::exception_ptr failure) {
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    failure_ = std::move(failure);
  }
  published_.notify_one();
}

std::int64_t DecodeAhead::Read(std::span<std::int16_t> interleaved) {
  const std::size_t wanted = interleaved.size() / 2;
  std::size_t written = 0;
  while (written < wanted) {
    Buffer* buffer = nullptr;
    {
      std::unique_lock lock(mutex_);
      if (ready_ == 0) {
        consumerWaiting_ = true;
        published_.wait(lock, [this] { return ready_ >= batch_ || ended_ || stopRequested_; });
        consumerWaiting_ = false;
      }
      if (stopRequested_) {
        return 0;
      }
      // Still 0 here only once the producer has ended, so buffers published before the end are
      // used up first.
      if (ready_ == 0) {
        if (failure_) {
          return -1;
        }
        break;  // end of stream
      }
      buffer = &pool_[front_];
    }
    // The front buffer stays the consumer's until it is handed back below.
    const std::size_t count = std::min(buffer->frames - readOffset_, wanted - written);
    const std::span<const std::int16_t> from(buffer->interleaved.data() + 2 * readOffset_,
                                             2 * count);
    if (copy_) {
      copy_(from, interleaved.data() + 2 * written);
    } else {
      std::memcpy(interleaved.data() + 2 * written, from.data(), from.size_bytes());
    }
    written += count;
    readOffset_ += count;
    if (readOffset_ == buffer->frames) {
      readOffset_ = 0;
      bool wake = false;
      {
        const std::lock_guard lock(mutex_);
        front_ = (front_ + 1) % pool_.size();
        --ready_;
        wake = producerWaiting_ && ready_ + batch_ <= pool_.size();
      }
      if (wake) {
        freed_.notify_one();
      }
    }
  }
  return static_cast<std::int64_t>(written);
}

void DecodeAhead::Stop() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so that a side between testing its condition and falling asleep cannot
    // miss it.
    stopRequested_ = true;
  }
  freed_.notify_one();
  published_.notify_one();
  // False after the first join, so the destructor can call Stop again.
  if (thread_.joinable()) {
    thread_.join();
  }
}

std::exception_ptr DecodeAhead::Failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

}  // namespace tessaly::cut
