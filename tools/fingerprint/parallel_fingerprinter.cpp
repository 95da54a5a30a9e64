// SPDX-License-Identifier: MIT
#include "tools/fingerprint/parallel_fingerprinter.h"

#include <optional>
#include <utility>

#include "tools/fingerprint/window_words.h"

namespace tessaly::fingerprint {
namespace {

// Threads making words beside the one that resamples: the words cost most
// (a transform per hop, about three times the resampling), so three of them
// keep up with it (on a 34 min recording: 0.57 s in one builder, 0.17 to
// 0.20 s so, of which 0.14 s is the resampling).
constexpr std::size_t kWordMakers = 3;

}  // namespace

std::unique_ptr<ParallelFingerprinter> ParallelFingerprinter::Create(std::uint32_t sampleRate) {
  auto resampler = MonoResampler::Create(sampleRate);
  if (!resampler) {
    return nullptr;
  }
  std::vector<std::unique_ptr<BandEnergies>> bands;
  for (std::size_t i = 0; i < kWordMakers; ++i) {
    bands.push_back(BandEnergies::Create());
    if (!bands.back()) {
      return nullptr;
    }
  }
  return std::unique_ptr<ParallelFingerprinter>(
      new ParallelFingerprinter(std::move(resampler), std::move(bands)));
}

ParallelFingerprinter::ParallelFingerprinter(std::unique_ptr<MonoResampler> resampler,
                                             std::vector<std::unique_ptr<BandEnergies>> bands)
    : resampler_(std::move(resampler)), bands_(std::move(bands)) {
  cutter_ = std::thread([this] { Cut(); });
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    wordMakers_.emplace_back([this, i] { Word(i); });
  }
}

ParallelFingerprinter::~ParallelFingerprinter() {
  Stop();
}

void ParallelFingerprinter::Add(std::span<const std::int16_t> interleaved) {
  std::unique_lock lock(mutex_);
  audioChanged_.wait(lock, [this] { return waiting_.size() < kMostWaiting; });
  const bool wasEmpty = waiting_.empty();
  waiting_.emplace_back(interleaved.begin(), interleaved.end());
  lock.unlock();
  if (wasEmpty) {
    audioChanged_.notify_all();
  }
}

void ParallelFingerprinter::Send(Block block) {
  std::unique_lock lock(mutex_);
  blocksChanged_.wait(lock, [this] { return blocks_.size() < kMostBlocksWaiting * bands_.size(); });
  blocks_.push_back(std::move(block));
  lock.unlock();
  blocksChanged_.notify_one();
}

void ParallelFingerprinter::Cut() {
  using ::tessaly::fingerprint::kHop;
  using ::tessaly::fingerprint::kWindow;
  // `pending` starts at the window before the next block's first word's
  // (at the recording's first window for the first block, whose first
  // window makes no word).
  std::vector<float> pending;
  std::size_t index = 0;
  const auto windowsOf = [&](std::size_t block) {
    return block == 0 ? kBlockWords : kBlockWords + 1;
  };
  std::deque<std::vector<std::int16_t>> taken;
  for (;;) {
    std::unique_lock lock(mutex_);
    audioChanged_.wait(lock, [this] { return ended_ || !waiting_.empty(); });
    if (waiting_.empty()) {
      break;
    }
    // All that waits at once: one wake-up for many buffers.
    taken.swap(waiting_);
    lock.unlock();
    audioChanged_.notify_all();
    for (const std::vector<std::int16_t>& audio : taken) {
      resampler_->Add(audio, pending);
    }
    taken.clear();
    for (std::size_t needed = (windowsOf(index) - 1) * kHop + kWindow; pending.size() >= needed;
         needed = (windowsOf(index) - 1) * kHop + kWindow) {
      const std::size_t next = (windowsOf(index) - 1) * kHop;  // the next block's first window
      Send({index++, std::vector<float>(pending.begin(),
                                        pending.begin() + static_cast<std::ptrdiff_t>(needed))});
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(next));
    }
  }
  resampler_->Finish(pending);
  Send({index, std::move(pending)});
  {
    const std::lock_guard lock(mutex_);
    cut_ = true;
  }
  blocksChanged_.notify_all();
}

void ParallelFingerprinter::Word(std::size_t band) {
  for (;;) {
    std::unique_lock lock(mutex_);
    blocksChanged_.wait(lock, [this] { return cut_ || !blocks_.empty(); });
    if (blocks_.empty()) {
      return;
    }
    Block block = std::move(blocks_.front());
    blocks_.pop_front();
    lock.unlock();
    blocksChanged_.notify_all();
    Fingerprint words;
    std::optional<Bands> previous;
    AppendWindowWords(*bands_[band], block.mono, previous, words);
    lock.lock();
    worded_[block.index] = std::move(words);
  }
}

void ParallelFingerprinter::Stop() {
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  audioChanged_.notify_all();
  if (cutter_.joinable()) {
    cutter_.join();
  }
  for (std::thread& maker : wordMakers_) {
    if (maker.joinable()) {
      maker.join();
    }
  }
}

Fingerprint ParallelFingerprinter::Finish() {
  Stop();
  Fingerprint made;
  for (auto& [index, words] : worded_) {
    made.words.insert(made.words.end(), words.words.begin(), words.words.end());
    made.weakBits.insert(made.weakBits.end(), words.weakBits.begin(), words.weakBits.end());
  }
  worded_.clear();
  return made;
}

}  // namespace tessaly::fingerprint
