// SPDX-License-Identifier: MIT
// Builds 16-bit interleaved stereo PCM for tests and benchmarks: tones,
// deterministic noise, digital silence and fixed sample values, strung
// together stretch by stretch.
//
//   PcmBuilder pcm(48000);
//   pcm.Noise(60.0, 8000, Channels::kStereo);
//   for (int spot = 0; spot < 5; ++spot) pcm.Silence(0.4).Noise(20.0, 6000, Channels::kStereo);
//   pcm.Silence(0.4).Noise(60.0, 8000, Channels::kStereo);
//   const std::vector<std::int16_t>& samples = pcm.Samples();
#pragma once

#include <cstdint>
#include <vector>

namespace tessaly::test {

// How the two channels of a noise stretch relate.
enum class Channels {
  kIdentical,    // left equals right: a mono-like signal, no difference channel
  kStereo,       // a common part plus a smaller independent part per channel
  kIndependent,  // unrelated noise in each channel
};

// A small, fully deterministic pseudo-random generator (splitmix64), so the
// same seed gives the same samples on every platform and library.
class NoiseSource {
 public:
  explicit NoiseSource(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in [-1, 1).
  double NextSigned();

 private:
  std::uint64_t state_;
};

class PcmBuilder {
 public:
  explicit PcmBuilder(std::int32_t sampleRate = 48000, std::uint64_t seed = 1);

  std::int32_t SampleRate() const { return sampleRate_; }
  // Stereo frames in `seconds` at this rate, rounded to the nearest frame.
  std::int64_t FramesIn(double seconds) const;

  // A sine in each channel; amplitudes are in sample units (0..32767).
  PcmBuilder& Tone(double seconds, double leftHz, double rightHz, double leftAmplitude,
                   double rightAmplitude);
  // The same sine in both channels.
  PcmBuilder& Tone(double seconds, double hz, double amplitude);
  // Uniform noise of peak `amplitude` in each channel.
  PcmBuilder& Noise(double seconds, double amplitude, Channels channels);
  // Noise with its own peak per channel (channels as for Noise).
  PcmBuilder& Noise(double seconds, double leftAmplitude, double rightAmplitude, Channels channels);
  // A common noise plus, in each channel, its own noise of the given share
  // (0: identical channels, 1: independent ones).
  PcmBuilder& StereoNoise(double seconds, double amplitude, double independentShare);
  // Digital silence.
  PcmBuilder& Silence(double seconds);
  // Every frame holds the same two values.
  PcmBuilder& Constant(double seconds, std::int16_t left, std::int16_t right);
  // Exactly `frames` stereo frames of the same two values.
  PcmBuilder& ConstantFrames(std::int64_t frames, std::int16_t left, std::int16_t right);
  // Appends the samples of another builder.
  PcmBuilder& Append(const PcmBuilder& other);

  // Drops the samples built so far (the noise goes on where it was), so a
  // long recording can be built and fed stretch by stretch.
  void Clear() { samples_.clear(); }

  // Interleaved samples, left first.
  const std::vector<std::int16_t>& Samples() const { return samples_; }
  std::int64_t FrameCount() const { return static_cast<std::int64_t>(samples_.size() / 2); }
  std::int64_t ByteCount() const { return static_cast<std::int64_t>(samples_.size() * 2); }
  double Seconds() const { return static_cast<double>(FrameCount()) / sampleRate_; }

 private:
  void Push(double left, double right);

  std::int32_t sampleRate_;
  NoiseSource noise_;
  std::vector<std::int16_t> samples_;
};

// A minute of programme, a break of five 20 s spots between short silences,
// a minute of programme again: the recording that host tests run through the
// filter or the GStreamer element, where a break must be found.
std::vector<std::int16_t> RecordingWithBreak(std::int32_t rate);

// Interleaved stereo input that the analysis, taking every second stereo
// frame, reads as the given left and right samples. The frames in between
// carry other values, so that reading one of them shows in the results.
std::vector<std::int16_t> InputReadAs(const std::int16_t* left, const std::int16_t* right,
                                      std::int64_t count);

}  // namespace tessaly::test
