// SPDX-License-Identifier: MIT
// The energy of one window of the mono sound in each of the fingerprint's
// bands, spaced evenly in pitch between 300 Hz and 2 kHz, where every
// broadcast codec keeps the sound and a station's processing leaves the
// balance between neighbouring bands alone.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "tools/fingerprint/fingerprint_format.h"

struct AVTXContext;

namespace tessaly::fingerprint {

using Bands = std::array<double, kBands>;

class BandEnergies {
 public:
  // nullptr when libavutil has no transform of this size.
  static std::unique_ptr<BandEnergies> Create();
  ~BandEnergies();
  BandEnergies(const BandEnergies&) = delete;
  BandEnergies& operator=(const BandEnergies&) = delete;

  // `window` holds kWindow samples.
  Bands Of(std::span<const float> window);
  // The mean square of the last window, tapered.
  double TaperedMeanSquare() const { return meanSquare_; }

 private:
  using Transform = void (*)(AVTXContext*, void*, void*, std::ptrdiff_t);
  BandEnergies(AVTXContext* context, Transform transform);

  AVTXContext* context_;
  Transform transform_;
  std::vector<float> taper_;     // a Hann window
  std::vector<float> in_;        // the tapered window
  std::vector<float> spectrum_;  // kWindow / 2 + 1 complex values
  std::array<std::size_t, kBands + 1> firstBin_{};
  double meanSquare_ = 0.0;  // band b: bins [firstBin_[b], firstBin_[b+1])
};

}  // namespace tessaly::fingerprint
