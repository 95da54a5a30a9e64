// SPDX-License-Identifier: MIT
#include "analysis/analysis_window.h"

#include <cmath>

namespace tessaly {

void AnalysisWindow::Build(std::int32_t frameLength) {
  weights_.assign(static_cast<std::size_t>(frameLength), 0.0);
  fixed_.assign(static_cast<std::size_t>(frameLength), 0);
  // The step is rounded to a double once and then multiplied by i.
  const double step = 6.2831852 / frameLength;
  for (std::int32_t i = 0; i < frameLength; ++i) {
    const double weight = 0.54 - 0.46 * std::cos(step * i);
    weights_[static_cast<std::size_t>(i)] = weight;
    fixed_[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(weight * 1024);
  }
  fixed16_.assign(fixed_.begin(), fixed_.end());
  repeatedWeights_.clear();
  repeatedWeights_.reserve(weights_.size() * kWeightRepeats);
  for (const double weight : weights_)
    repeatedWeights_.insert(repeatedWeights_.end(), kWeightRepeats, weight);
}

void AnalysisWindow::Release() {
  weights_ = {};
  fixed_ = {};
  fixed16_ = {};
  repeatedWeights_ = {};
}

}  // namespace tessaly
