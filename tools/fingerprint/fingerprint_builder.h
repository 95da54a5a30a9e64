// SPDX-License-Identifier: MIT
// Builds a recording's fingerprint from its stereo as it is decoded: mono at
// the fingerprint's rate, a window every hop, a word per window. The words
// do not depend on how the audio is split into buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tools/fingerprint/audio_fingerprinter.h"
#include "tools/fingerprint/band_energies.h"
#include "tools/fingerprint/fingerprint_format.h"
#include "tools/fingerprint/mono_resampler.h"

namespace tessaly::fingerprint {

class FingerprintBuilder final : public AudioFingerprinter {
 public:
  // Empty when the rate cannot be resampled or the transform is missing.
  static std::optional<FingerprintBuilder> Create(std::uint32_t sampleRate);

  // Interleaved 16-bit stereo at the rate given to Create.
  void Add(std::span<const std::int16_t> interleaved) override;
  // Mono at kRate, for callers that have it already.
  void AddMono(std::span<const float> mono);
  Fingerprint Finish() override;

 private:
  friend Fingerprint FingerprintOfMono(std::span<const float> mono);
  FingerprintBuilder(std::unique_ptr<MonoResampler> resampler, std::unique_ptr<BandEnergies> bands)
      : resampler_(std::move(resampler)), bands_(std::move(bands)) {}
  void TakeWindows();

  std::unique_ptr<MonoResampler> resampler_;
  std::unique_ptr<BandEnergies> bands_;
  std::vector<float> pending_;  // mono samples not yet behind every window
  std::optional<Bands> previous_;
  Fingerprint made_;
};

// The fingerprint of mono sound at kRate.
Fingerprint FingerprintOfMono(std::span<const float> mono);

}  // namespace tessaly::fingerprint
