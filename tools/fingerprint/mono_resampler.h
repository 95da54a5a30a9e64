// SPDX-License-Identifier: MIT
// The recording's stereo at its own rate, as mono at the fingerprint's rate
// (libswresample), whatever the buffers it arrives in.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct SwrContext;

namespace tessaly::fingerprint {

class MonoResampler {
 public:
  // nullptr when libswresample cannot convert from `sampleRate`.
  static std::unique_ptr<MonoResampler> Create(std::uint32_t sampleRate);
  ~MonoResampler();
  MonoResampler(const MonoResampler&) = delete;
  MonoResampler& operator=(const MonoResampler&) = delete;

  // Interleaved 16-bit stereo; appends the mono samples made so far.
  void Add(std::span<const std::int16_t> interleaved, std::vector<float>& out);
  // The samples still inside the filter.
  void Finish(std::vector<float>& out);

 private:
  explicit MonoResampler(SwrContext* context) : context_(context) {}
  void Convert(const std::uint8_t** in, int frames, std::vector<float>& out);

  SwrContext* context_;
};

}  // namespace tessaly::fingerprint
