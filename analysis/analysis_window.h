// SPDX-License-Identifier: MIT
// The periodic Hamming window of an analysis frame, as doubles (the weights
// of the level sums) and as 10-bit fixed point (applied to the samples).
#pragma once

#include <cstdint>
#include <vector>

namespace tessaly {

class AnalysisWindow {
 public:
  // Builds both tables for frames of `frameLength` samples. The period uses
  // the constant 6.2831852 rather than 2 pi, which keeps the fixed-point
  // table below 1024 (its peak is 1023, its first value 81).
  void Build(std::int32_t frameLength);
  void Release();

  std::int32_t Length() const { return static_cast<std::int32_t>(weights_.size()); }
  const std::vector<double>& Weights() const { return weights_; }
  const std::vector<std::int32_t>& Fixed() const { return fixed_; }
  // The same tables laid out for the frame kernels: the fixed-point window in
  // 16 bits (it stays below 1024), and every weight four times in a row, so
  // that one load gives the weight of a sample in each lane.
  const std::vector<std::int16_t>& Fixed16() const { return fixed16_; }
  const std::vector<double>& RepeatedWeights() const { return repeatedWeights_; }

  static constexpr std::int32_t kWeightRepeats = 4;

 private:
  std::vector<double> weights_;
  std::vector<std::int32_t> fixed_;
  std::vector<std::int16_t> fixed16_;
  std::vector<double> repeatedWeights_;
};

// x'[i] = (x[i] * windowFixed[i]) >> 10: a 32-bit product, an arithmetic
// shift, kept as 16 bits (it always fits, since the window stays below 1024).
// Returns n.
inline std::int32_t ApplyFixedWindow(const std::int16_t* source, const std::int32_t* windowFixed,
                                     std::int16_t* destination, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    destination[i] = static_cast<std::int16_t>((std::int32_t{source[i]} * windowFixed[i]) >> 10);
  }
  return n;
}

}  // namespace tessaly
