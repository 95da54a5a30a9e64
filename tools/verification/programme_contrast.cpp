// SPDX-License-Identifier: MIT
#include "tools/verification/programme_contrast.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessaly::verification {
namespace {

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0.0;
  }
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Each second's recurrence; see SecondContrast.
void MeasureRecurrence(std::vector<SecondContrast>& contrast, std::size_t mostCompared) {
  constexpr std::size_t kMeasures = 4;
  constexpr double kAlike = 1.0;         // distance, in the measures' own spreads
  constexpr double kAwaySeconds = 60.0;  // nearer seconds share windows and scenes
  const std::size_t n = contrast.size();
  if (n == 0) {
    return;
  }
  std::vector<std::array<double, kMeasures>> values(n);
  for (std::size_t s = 0; s < n; ++s) {
    const SecondContrast& c = contrast[s];
    values[s] = {c.loudnessDb, c.spreadDb, c.brightnessDb, c.widthDb};
  }
  // Each measure scaled by its median absolute deviation (at least 0.5 dB),
  // so no one of them decides what is alike.
  for (std::size_t m = 0; m < kMeasures; ++m) {
    std::vector<double> column(n);
    for (std::size_t s = 0; s < n; ++s) {
      column[s] = values[s][m];
    }
    const double median = Median(column);
    for (double& v : column) {
      v = std::abs(v - median);
    }
    const double scale = Median(column) + 0.5;
    for (std::size_t s = 0; s < n; ++s) {
      values[s][m] = (values[s][m] - median) / scale;
    }
  }
  const std::size_t step = std::max<std::size_t>(1, (n + mostCompared - 1) / mostCompared);
  for (std::size_t s = 0; s < n; ++s) {
    std::size_t compared = 0, alike = 0;
    for (std::size_t o = 0; o < n; o += step) {
      if (std::abs(static_cast<double>(o) - static_cast<double>(s)) <= kAwaySeconds) {
        continue;
      }
      double distance = 0.0;
      for (std::size_t m = 0; m < kMeasures; ++m) {
        const double d = values[s][m] - values[o][m];
        distance += d * d;
      }
      ++compared;
      alike += distance < kAlike * kAlike ? 1 : 0;
    }
    contrast[s].recurrence =
        compared == 0 ? 0.0 : static_cast<double>(alike) / static_cast<double>(compared);
  }
}

}  // namespace

std::vector<SecondContrast> ProgrammeContrast(const SoundSummary& sound, double loudnessDb,
                                              double windowSeconds, std::size_t mostCompared) {
  const std::size_t seconds = sound.Tenths() / 10;
  std::vector<StretchSound> windows(seconds);
  std::vector<double> brightness, width;
  for (std::size_t s = 0; s < seconds; ++s) {
    const double centre = static_cast<double>(s) + 0.5;
    windows[s] = sound.OfSeconds(centre - windowSeconds / 2, centre + windowSeconds / 2);
    // Only seconds with sound say what the programme sounds like.
    if (windows[s].soundingShare > 0.5) {
      brightness.push_back(windows[s].brightnessDb);
      width.push_back(windows[s].widthDb);
    }
  }
  const double usualBrightness = Median(brightness);
  const double usualWidth = Median(width);
  std::vector<SecondContrast> contrast(seconds);
  for (std::size_t s = 0; s < seconds; ++s) {
    contrast[s].loudnessDb = std::clamp(windows[s].loudnessDb - loudnessDb, -30.0, 15.0);
    contrast[s].spreadDb = windows[s].levelSpreadDb;
    contrast[s].brightnessDb = windows[s].brightnessDb - usualBrightness;
    contrast[s].widthDb = windows[s].widthDb - usualWidth;
  }
  MeasureRecurrence(contrast, mostCompared);
  return contrast;
}

}  // namespace tessaly::verification
