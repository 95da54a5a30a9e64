// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/fingerprint_thread.h"

#include <utility>

namespace tessaly::cut {

FingerprintThread::FingerprintThread(std::unique_ptr<fingerprint::AudioFingerprinter> builder)
    : builder_(std::move(builder)), worker_([this] { Work(); }) {}

FingerprintThread::~FingerprintThread() {
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) {
    worker_.join();
  }
}

void FingerprintThread::Add(std::span<const std::int16_t> interleaved) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < kMostWaiting; });
  waiting_.emplace_back(interleaved.begin(), interleaved.end());
  lock.unlock();
  changed_.notify_all();
}

void FingerprintThread::Work() {
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ended_ || !waiting_.empty(); });
    if (waiting_.empty()) {
      made_ = builder_->Finish();
      return;
    }
    std::vector<std::int16_t> audio = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    changed_.notify_all();
    builder_->Add(audio);
  }
}

fingerprint::Fingerprint FingerprintThread::Finish() {
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) {
    worker_.join();
  }
  return std::move(made_);
}

}  // namespace tessaly::cut
