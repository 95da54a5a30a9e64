// SPDX-License-Identifier: MIT
#include "tools/fingerprint/fingerprint_builder.h"

#include "tools/fingerprint/window_words.h"

namespace tessaly::fingerprint {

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
  const std::size_t used = AppendWindowWords(*bands_, pending_, previous_, made_);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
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
