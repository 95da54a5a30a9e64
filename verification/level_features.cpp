#include "verification/level_features.h"

#include <algorithm>
#include <cmath>

namespace tessaly::verification {
namespace {

float Db(double meanSquare) {
  return meanSquare > 0.0 ? static_cast<float>(10.0 * std::log10(meanSquare)) : -200.0f;
}

double Power(float db) {
  return db <= -200.0f ? 0.0 : std::pow(10.0, db / 10.0);
}

}  // namespace

LevelFeatureCollector::LevelFeatureCollector(std::uint32_t sampleRate)
    : sumSquares_(FastestStereoSquareSum()),
      framesPerBlock_(std::max<std::uint32_t>(1, sampleRate / 10)) {}

void LevelFeatureCollector::Add(std::span<const std::int16_t> interleaved) {
  Measure(interleaved, nullptr);
}

void LevelFeatureCollector::Copy(std::span<const std::int16_t> interleaved, std::int16_t* to) {
  Measure(interleaved, to);
}

void LevelFeatureCollector::Measure(std::span<const std::int16_t> interleaved, std::int16_t* to) {
  std::size_t frames = interleaved.size() / 2;
  const std::int16_t* at = interleaved.data();
  while (frames > 0) {
    const std::size_t take = std::min<std::size_t>(frames, framesPerBlock_ - framesInBlock_);
    // Every frame, exact whatever the chunks (integer sums), in vector code
    // where the processor has it.
    const StereoSquares squares = sumSquares_(at, to, take);
    if (to != nullptr) {
      to += 2 * take;
    }
    sumLeft_ += squares.left;
    sumRight_ += squares.right;
    at += 2 * take;
    frames -= take;
    framesInBlock_ += static_cast<std::uint32_t>(take);
    if (framesInBlock_ == framesPerBlock_) {
      CloseBlock();
    }
  }
}

void LevelFeatureCollector::CloseBlock() {
  pending_[pendingCount_++] = {sumLeft_, sumRight_, framesInBlock_};
  if (pendingCount_ == pending_.size()) {
    ConvertPending();
  }
  framesInBlock_ = 0;
  sumLeft_ = sumRight_ = 0;
}

void LevelFeatureCollector::ConvertPending() {
  for (std::size_t i = 0; i < pendingCount_; ++i) {
    const PendingBlock& sums = pending_[i];
    const double scale = 1.0 / (32768.0 * 32768.0 * sums.frames);
    BlockLevels block;
    block.levelDb = Db(static_cast<double>(std::max(sums.left, sums.right)) * scale);
    block.powerDb = Db(static_cast<double>(sums.left + sums.right) * scale);
    blocks_.push_back(block);
  }
  pendingCount_ = 0;
}

void LevelFeatureCollector::Finish() {
  if (!finished_ && framesInBlock_ * 2 >= framesPerBlock_) {
    CloseBlock();
  }
  ConvertPending();
  finished_ = true;
}

double GatedLoudnessDb(const std::vector<BlockLevels>& blocks) {
  constexpr std::size_t kWindow = 4;  // 400 ms
  // Each block's power once, summed per window in the order of the blocks.
  std::vector<double> powers(blocks.size());
  std::transform(blocks.begin(), blocks.end(), powers.begin(),
                 [](const BlockLevels& block) { return Power(block.powerDb); });
  std::vector<double> windows;
  for (std::size_t i = 0; i + kWindow <= blocks.size(); ++i) {
    double power = 0.0;
    for (std::size_t k = 0; k < kWindow; ++k) {
      power += powers[i + k];
    }
    windows.push_back(power / kWindow);
  }
  const auto gatedMean = [&](double gate) {
    double sum = 0.0;
    std::size_t count = 0;
    for (const double power : windows) {
      if (power > gate) {
        sum += power;
        ++count;
      }
    }
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
  };
  const double absolute = gatedMean(std::pow(10.0, -70.0 / 10.0));
  if (absolute <= 0.0) {
    return -200.0;
  }
  const double relative = gatedMean(absolute * std::pow(10.0, -10.0 / 10.0));
  return 10.0 * std::log10(relative);
}

}  // namespace tessaly::verification
