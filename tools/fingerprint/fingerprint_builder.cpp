// SPDX-License-Identifier: MIT
#include "tools/fingerprint/fingerprint_builder.h"

#include "tools/fingerprint/energy_bits.h"

namespace tessaly::fingerprint {
namespace {

// A window whose tapered mean square lies below this (about -70 dB full
// scale before the taper, which keeps 3/8 of a steady sound's power) is
// silence or a codec's noise floor.
constexpr double kQuietMeanSquare = 0.375e-7;

}  // namespace

std::optional<FingerprintBuilder> FingerprintBuilder::Create(std::uint32_t sampleRate) {
  auto resampler = MonoResampler::Create(sampleRate);
  auto bands = BandEnergies::Create();
  if (!resampler || !bands) {
    return std::nullopt;
  }
  return FingerprintBuilder(std::move(resampler), std::move(bands));
}

void FingerprintBuilder::Add(std::span<const std::int16_t> interleaved) {
  resampler_->Add(interleaved, pending_);
  TakeWindows();
}

void FingerprintBuilder::AddMono(std::span<const float> mono) {
  pending_.insert(pending_.end(), mono.begin(), mono.end());
  TakeWindows();
}

void FingerprintBuilder::TakeWindows() {
  std::size_t at = 0;
  for (; at + kWindow <= pending_.size(); at += kHop) {
    const std::span<const float> window(pending_.data() + at, kWindow);
    const Bands bands = bands_->Of(window);
    if (previous_) {
      if (bands_->TaperedMeanSquare() < kQuietMeanSquare) {
        made_.words.push_back(kQuietWord);
        made_.weakBits.push_back(0);
      } else {
        const Word word = WordOf(*previous_, bands);
        made_.words.push_back(word.bits);
        made_.weakBits.push_back(word.weakBits);
      }
    }
    previous_ = bands;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

Fingerprint FingerprintBuilder::Finish() {
  resampler_->Finish(pending_);
  TakeWindows();
  pending_.clear();
  previous_.reset();
  return std::move(made_);
}

Fingerprint FingerprintOfMono(std::span<const float> mono) {
  auto bands = BandEnergies::Create();
  if (!bands) {
    return {};
  }
  FingerprintBuilder builder(nullptr, std::move(bands));
  builder.AddMono(mono);
  return std::move(builder.made_);
}

}  // namespace tessaly::fingerprint
