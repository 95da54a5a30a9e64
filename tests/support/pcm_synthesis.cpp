// SPDX-License-Identifier: MIT
#include "tests/support/pcm_synthesis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaly::test {

std::uint64_t NoiseSource::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double NoiseSource::NextSigned() {
  // 53 random bits scaled to [0, 1), then to [-1, 1).
  const double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
  return 2.0 * unit - 1.0;
}

PcmBuilder::PcmBuilder(std::int32_t sampleRate, std::uint64_t seed)
    : sampleRate_(sampleRate), noise_(seed) {}

std::int64_t PcmBuilder::FramesIn(double seconds) const {
  return std::max<std::int64_t>(0, std::llround(seconds * sampleRate_));
}

void PcmBuilder::Push(double left, double right) {
  const auto toSample = [](double value) {
    return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
  };
  samples_.push_back(toSample(left));
  samples_.push_back(toSample(right));
}

PcmBuilder& PcmBuilder::Tone(double seconds, double leftHz, double rightHz, double leftAmplitude,
                             double rightAmplitude) {
  const std::int64_t frames = FramesIn(seconds);
  samples_.reserve(samples_.size() + 2 * static_cast<std::size_t>(frames));
  const double leftStep = 2.0 * std::numbers::pi * leftHz / sampleRate_;
  const double rightStep = 2.0 * std::numbers::pi * rightHz / sampleRate_;
  for (std::int64_t k = 0; k < frames; ++k) {
    const auto t = static_cast<double>(k);
    Push(leftAmplitude * std::sin(leftStep * t), rightAmplitude * std::sin(rightStep * t));
  }
  return *this;
}

PcmBuilder& PcmBuilder::Tone(double seconds, double hz, double amplitude) {
  return Tone(seconds, hz, hz, amplitude, amplitude);
}

PcmBuilder& PcmBuilder::Noise(double seconds, double amplitude, Channels channels) {
  return Noise(seconds, amplitude, amplitude, channels);
}

PcmBuilder& PcmBuilder::StereoNoise(double seconds, double amplitude, double independentShare) {
  const double common = 1.0 - independentShare;
  const std::int64_t frames = FramesIn(seconds);
  samples_.reserve(samples_.size() + 2 * static_cast<std::size_t>(frames));
  for (std::int64_t k = 0; k < frames; ++k) {
    const double shared = noise_.NextSigned();
    const double left = common * shared + independentShare * noise_.NextSigned();
    const double right = common * shared + independentShare * noise_.NextSigned();
    Push(amplitude * left, amplitude * right);
  }
  return *this;
}

PcmBuilder& PcmBuilder::Noise(double seconds, double leftAmplitude, double rightAmplitude,
                              Channels channels) {
  // Stereo: three parts common signal to one part of each channel's own, which
  // keeps the channels well correlated yet clearly different.
  constexpr double kStereoCommon = 0.75;
  const std::int64_t frames = FramesIn(seconds);
  samples_.reserve(samples_.size() + 2 * static_cast<std::size_t>(frames));
  for (std::int64_t k = 0; k < frames; ++k) {
    double left = 0.0;
    double right = 0.0;
    switch (channels) {
      case Channels::kIdentical:
        left = right = noise_.NextSigned();
        break;
      case Channels::kStereo: {
        const double common = noise_.NextSigned();
        left = kStereoCommon * common + (1.0 - kStereoCommon) * noise_.NextSigned();
        right = kStereoCommon * common + (1.0 - kStereoCommon) * noise_.NextSigned();
        break;
      }
      case Channels::kIndependent:
        left = noise_.NextSigned();
        right = noise_.NextSigned();
        break;
    }
    Push(leftAmplitude * left, rightAmplitude * right);
  }
  return *this;
}

PcmBuilder& PcmBuilder::Silence(double seconds) {
  return Constant(seconds, 0, 0);
}

PcmBuilder& PcmBuilder::Constant(double seconds, std::int16_t left, std::int16_t right) {
  return ConstantFrames(FramesIn(seconds), left, right);
}

PcmBuilder& PcmBuilder::ConstantFrames(std::int64_t frames, std::int16_t left, std::int16_t right) {
  for (std::int64_t k = 0; k < frames; ++k) {
    samples_.push_back(left);
    samples_.push_back(right);
  }
  return *this;
}

PcmBuilder& PcmBuilder::Append(const PcmBuilder& other) {
  samples_.insert(samples_.end(), other.samples_.begin(), other.samples_.end());
  return *this;
}

std::vector<std::int16_t> RecordingWithBreak(std::int32_t rate) {
  PcmBuilder pcm(rate);
  pcm.Noise(60.0, 8000, Channels::kStereo);
  for (int spot = 0; spot < 5; ++spot) pcm.Silence(0.4).Noise(20.0, 6000, Channels::kStereo);
  pcm.Silence(0.4).Tone(60.0, 330.0, 550.0, 9000.0, 8000.0);
  return pcm.Samples();
}

std::vector<std::int16_t> InputReadAs(const std::int16_t* left, const std::int16_t* right,
                                      std::int64_t count) {
  std::vector<std::int16_t> stereo;
  stereo.reserve(static_cast<std::size_t>(4 * count));
  for (std::int64_t k = 0; k < count; ++k) {
    stereo.insert(stereo.end(), {left[k], right[k], static_cast<std::int16_t>(~left[k]),
                                 static_cast<std::int16_t>(right[k] ^ 0x1234)});
  }
  return stereo;
}

}  // namespace tessaly::test
