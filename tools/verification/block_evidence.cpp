// SPDX-License-Identifier: MIT
#include "tools/verification/block_evidence.h"

#include <algorithm>
#include <cmath>

namespace tessaly::verification {
double BlockEvidence::PowerDb(double power) {
  return power > 0.0 ? 10.0 * std::log10(power) : -200.0;
}

BlockEvidence BlockEvidence::FromDb(double levelDb, double sideDb, double slopeDb) {
  const auto power = [](double db) {
    return db <= -200.0 ? 0.0f : static_cast<float>(std::pow(10.0, db / 10.0));
  };
  return {power(levelDb), power(sideDb), power(slopeDb)};
}

EvidenceCollector::EvidenceCollector(std::uint32_t sampleRate)
    : sum_(FastestStereoMomentSum()),
      framesPerBlock_(std::max<std::uint32_t>(1, sampleRate / 100)) {}

void EvidenceCollector::Add(std::span<const std::int16_t> interleaved) {
  Measure(interleaved, nullptr);
}

void EvidenceCollector::Copy(std::span<const std::int16_t> interleaved, std::int16_t* to) {
  Measure(interleaved, to);
}

void EvidenceCollector::Measure(std::span<const std::int16_t> interleaved, std::int16_t* to) {
  std::size_t frames = interleaved.size() / 2;
  const std::int16_t* at = interleaved.data();
  while (frames > 0) {
    const std::size_t take = std::min<std::size_t>(frames, framesPerBlock_ - framesInBlock_);
    const StereoMoments sums = sum_(at, to, take, previousMid_);
    previousMid_ = MidOf(at[2 * take - 2], at[2 * take - 1]);
    if (to != nullptr) {
      to += 2 * take;
    }
    block_.mid += sums.mid;
    block_.side += sums.side;
    block_.midSquares += sums.midSquares;
    block_.sideSquares += sums.sideSquares;
    block_.slopeSquares += sums.slopeSquares;
    at += 2 * take;
    frames -= take;
    framesInBlock_ += static_cast<std::uint32_t>(take);
    if (framesInBlock_ == framesPerBlock_) {
      CloseBlock();
    }
  }
}

void EvidenceCollector::CloseBlock() {
  // m = (L + R) / 2 and s = (R - L) / 2, so m * m + s * s is the mean of the
  // two channels' squares; the slope, a change of halved mids, is a quarter
  // of the mid's change squared.
  const double n = framesInBlock_;
  const double scale = 1.0 / (32768.0 * 32768.0);
  const double midMean = static_cast<double>(block_.mid) / n;
  const double sideMean = static_cast<double>(block_.side) / n;
  const double mid = std::max(0.0, static_cast<double>(block_.midSquares) / n - midMean * midMean);
  const double side =
      std::max(0.0, static_cast<double>(block_.sideSquares) / n - sideMean * sideMean);
  BlockEvidence evidence;
  evidence.level = static_cast<float>((mid + side) * scale);
  evidence.side = static_cast<float>(side * scale);
  evidence.slope = static_cast<float>(static_cast<double>(block_.slopeSquares) / n * 4.0 * scale);
  blocks_.push_back(evidence);
  block_ = {};
  framesInBlock_ = 0;
}

void EvidenceCollector::Finish() {
  if (!finished_ && framesInBlock_ * 2 >= framesPerBlock_) {
    CloseBlock();
  }
  finished_ = true;
}

}  // namespace tessaly::verification
