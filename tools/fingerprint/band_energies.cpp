// SPDX-License-Identifier: MIT
#include "tools/fingerprint/band_energies.h"

#include <cmath>
#include <numbers>

extern "C" {
#include <libavutil/tx.h>
}

namespace tessaly::fingerprint {

std::unique_ptr<BandEnergies> BandEnergies::Create() {
  AVTXContext* context = nullptr;
  av_tx_fn transform = nullptr;
  const float scale = 1.0f;
  // Unaligned: the buffers are plain vectors, not aligned for every
  // vector width the transform may use.
  if (av_tx_init(&context, &transform, AV_TX_FLOAT_RDFT, 0, static_cast<int>(kWindow), &scale,
                 AV_TX_UNALIGNED) < 0) {
    return nullptr;
  }
  return std::unique_ptr<BandEnergies>(new BandEnergies(context, transform));
}

BandEnergies::BandEnergies(AVTXContext* context, Transform transform)
    : context_(context),
      transform_(transform),
      taper_(kWindow),
      in_(kWindow),
      spectrum_(kWindow + 2) {
  for (std::size_t i = 0; i < kWindow; ++i) {
    taper_[i] = static_cast<float>(
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kWindow));
  }
  const double binHz = static_cast<double>(kRate) / kWindow;
  for (std::size_t b = 0; b <= kBands; ++b) {
    const double hz = kLowestHz * std::pow(kHighestHz / kLowestHz, static_cast<double>(b) / kBands);
    firstBin_[b] = static_cast<std::size_t>(std::lround(hz / binHz));
  }
}

BandEnergies::~BandEnergies() {
  av_tx_uninit(&context_);
}

Bands BandEnergies::Of(std::span<const float> window) {
  double sum = 0.0;
  for (std::size_t i = 0; i < kWindow; ++i) {
    in_[i] = window[i] * taper_[i];
    sum += static_cast<double>(in_[i]) * in_[i];
  }
  meanSquare_ = sum / kWindow;
  transform_(context_, spectrum_.data(), in_.data(), sizeof(float));
  Bands bands{};
  for (std::size_t b = 0; b < kBands; ++b) {
    double energy = 0.0;
    for (std::size_t bin = firstBin_[b]; bin < firstBin_[b + 1]; ++bin) {
      const double re = spectrum_[2 * bin], im = spectrum_[2 * bin + 1];
      energy += re * re + im * im;
    }
    bands[b] = energy;
  }
  return bands;
}

}  // namespace tessaly::fingerprint
