// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/pcm_hand_off.h"

#include <algorithm>

namespace tessaly::cut {

void PcmHandOff::Give(std::span<const std::int16_t> interleaved) {
  if (interleaved.empty()) {
    return;
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || queued_.size() < capacity_; });
  if (closed_) {
    return;
  }
  queued_.emplace_back(interleaved.begin(), interleaved.end());
  changed_.notify_all();
}

std::size_t PcmHandOff::Take(std::span<std::int16_t> interleaved) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || !queued_.empty(); });
  std::size_t written = 0;
  while (written < interleaved.size() && !queued_.empty()) {
    const std::vector<std::int16_t>& front = queued_.front();
    const std::size_t n = std::min(front.size() - frontRead_, interleaved.size() - written);
    std::copy_n(front.begin() + static_cast<std::ptrdiff_t>(frontRead_), n,
                interleaved.begin() + static_cast<std::ptrdiff_t>(written));
    written += n;
    frontRead_ += n;
    if (frontRead_ == front.size()) {
      queued_.pop_front();
      frontRead_ = 0;
    }
  }
  changed_.notify_all();
  return written;
}

void PcmHandOff::Close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

}  // namespace tessaly::cut
