#include "verification/level_features.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace tessaly::verification {
namespace {

float Db(double meanSquare) {
  return meanSquare > 0.0 ? static_cast<float>(10.0 * std::log10(meanSquare)) : -200.0f;
}

}  // namespace

struct LevelFeatureCollector::LoudnessMeter {
  explicit LoudnessMeter(std::uint32_t sampleRate)
      // The histogram keeps the gated loudness in fixed memory.
      : state(ebur128_init(2, std::max<std::uint32_t>(sampleRate, 1),
                           EBUR128_MODE_I | EBUR128_MODE_HISTOGRAM)) {}
  ~LoudnessMeter() {
    if (state != nullptr) {
      ebur128_destroy(&state);
    }
  }
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  ebur128_state* state;
};

LevelFeatureCollector::LevelFeatureCollector(std::uint32_t sampleRate)
    : framesPerBlock_(std::max<std::uint32_t>(1, sampleRate / 10)),
      meter_(std::make_unique<LoudnessMeter>(sampleRate)) {}

LevelFeatureCollector::~LevelFeatureCollector() = default;

void LevelFeatureCollector::Add(std::span<const std::int16_t> interleaved) {
  std::size_t frames = interleaved.size() / 2;
  const std::int16_t* at = interleaved.data();
  while (frames > 0) {
    const std::size_t take = std::min<std::size_t>(frames, framesPerBlock_ - framesInBlock_);
    std::int64_t left = 0, right = 0, mid = 0, side = 0;
    for (std::size_t i = 0; i < take; ++i) {
      const std::int64_t l = at[2 * i];
      const std::int64_t r = at[2 * i + 1];
      left += l * l;
      right += r * r;
      mid += (l + r) * (l + r);
      side += (l - r) * (l - r);
    }
    sumLeft_ += left;
    sumRight_ += right;
    sumMid_ += mid;
    sumSide_ += side;
    if (meter_->state != nullptr) {
      ebur128_add_frames_short(meter_->state, at, take);
    }
    at += 2 * take;
    frames -= take;
    framesInBlock_ += static_cast<std::uint32_t>(take);
    if (framesInBlock_ == framesPerBlock_) {
      CloseBlock();
    }
  }
}

void LevelFeatureCollector::CloseBlock() {
  const double scale = 1.0 / (32768.0 * 32768.0 * framesInBlock_);
  BlockLevels block;
  block.levelDb = Db(static_cast<double>(std::max(sumLeft_, sumRight_)) * scale);
  if (sumMid_ > 0) {
    block.sideDb = Db(static_cast<double>(sumSide_) / static_cast<double>(sumMid_));
  } else if (sumSide_ > 0) {
    block.sideDb = 0.0f;
  }
  double lufs = -HUGE_VAL;
  if (meter_->state != nullptr &&
      ebur128_loudness_window(meter_->state, 100, &lufs) == EBUR128_SUCCESS &&
      std::isfinite(lufs)) {
    block.loudnessLufs = static_cast<float>(std::max(lufs, -200.0));
  }
  blocks_.push_back(block);
  framesInBlock_ = 0;
  sumLeft_ = sumRight_ = sumMid_ = sumSide_ = 0;
}

void LevelFeatureCollector::Finish() {
  if (!finished_ && framesInBlock_ * 2 >= framesPerBlock_) {
    CloseBlock();
  }
  finished_ = true;
}

double LevelFeatureCollector::IntegratedLoudness() const {
  double lufs = -HUGE_VAL;
  if (meter_->state == nullptr ||
      ebur128_loudness_global(meter_->state, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs)) {
    return -200.0;
  }
  return lufs;
}

}  // namespace tessaly::verification
