// SPDX-License-Identifier: MIT
#include "tools/level-profile/level_profile_collector.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tessaly::levels {
namespace {

float ClampToFloor(double db) {
  return std::isfinite(db) ? std::max(static_cast<float>(db), kFloorDb) : kFloorDb;
}

}  // namespace

// The short-term loudness of EBU R 128 is the mean K-weighted energy of the
// last 3 s. libebur128 measures each 100 ms block (summing 3 s of samples at
// every block would cost thirty times as much); the last 30 block energies
// are kept here and averaged, with the time before the stream counted as
// silence as libebur128 does.
class LevelProfileCollector::Loudness {
 public:
  explicit Loudness(std::uint32_t rate) : state_(ebur128_init(2, rate, EBUR128_MODE_M)) {}
  ~Loudness() {
    if (state_ != nullptr) {
      ebur128_destroy(&state_);
    }
  }
  Loudness(const Loudness&) = delete;
  Loudness& operator=(const Loudness&) = delete;

  void Add(const std::int16_t* interleaved, std::size_t frames) {
    if (state_ != nullptr && frames > 0) {
      ebur128_add_frames_short(state_, interleaved, frames);
    }
  }

  // Closes a block of `milliseconds` and returns the short-term loudness.
  float CloseBlock(unsigned long milliseconds) {
    double lufs = -HUGE_VAL;
    if (state_ == nullptr ||
        ebur128_loudness_window(state_, milliseconds, &lufs) != EBUR128_SUCCESS) {
      return kFloorDb;
    }
    energies_[next_] = std::isfinite(lufs) ? std::pow(10.0, (lufs + 0.691) / 10.0) : 0.0;
    next_ = (next_ + 1) % energies_.size();
    double sum = 0.0;
    for (const double energy : energies_) {  // in a fixed order
      sum += energy;
    }
    return ClampToFloor(-0.691 + 10.0 * std::log10(sum / static_cast<double>(energies_.size())));
  }

 private:
  ebur128_state* state_;
  std::array<double, 30> energies_{};  // the last 3 s, 100 ms each
  std::size_t next_ = 0;
};

LevelProfileCollector::LevelProfileCollector(std::uint32_t sampleRate)
    : sampleRate_(std::max<std::uint32_t>(sampleRate, 10)),
      framesPerBlock_(sampleRate_ / 10),
      loudness_(std::make_unique<Loudness>(sampleRate_)) {}

LevelProfileCollector::~LevelProfileCollector() = default;

void LevelProfileCollector::Add(std::span<const std::int16_t> interleavedStereo) {
  std::size_t frames = interleavedStereo.size() / 2;
  const std::int16_t* samples = interleavedStereo.data();
  while (frames > 0) {
    const std::size_t take = std::min<std::size_t>(frames, framesPerBlock_ - framesInBlock_);
    // Squares summed in sample order within a block: the same sum however
    // the stream arrives.
    for (std::size_t i = 0; i < 2 * take; ++i) {
      const double sample = samples[i];
      sumOfSquares_ += sample * sample;
    }
    loudness_->Add(samples, take);
    framesInBlock_ += static_cast<std::uint32_t>(take);
    samples += 2 * take;
    frames -= take;
    if (framesInBlock_ == framesPerBlock_) {
      CloseBlock();
    }
  }
}

void LevelProfileCollector::CloseBlock() {
  LevelBlock block;
  const double meanSquare = sumOfSquares_ / (2.0 * framesInBlock_);
  block.rmsDbfs = ClampToFloor(10.0 * std::log10(meanSquare / (32768.0 * 32768.0)));
  block.shortTermLufs = loudness_->CloseBlock(1000ul * framesInBlock_ / sampleRate_);
  profile_.blocks.push_back(block);
  framesInBlock_ = 0;
  sumOfSquares_ = 0.0;
}

LevelProfile LevelProfileCollector::Finish() {
  if (framesInBlock_ > 0) {
    CloseBlock();
  }
  profile_.blockSeconds = static_cast<double>(framesPerBlock_) / sampleRate_;
  return profile_;
}

}  // namespace tessaly::levels
