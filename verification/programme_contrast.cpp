/*
 * Works in two passes over the whole seconds: the first measures a window around each and collects
 * the brightness and width of those that mostly sound, the second subtracts their medians and the
 * given loudness.
 */
#include "verification/programme_contrast.h"

#include <algorithm>
#include <cmath>

namespace tessaly::verification {
namespace {

// Takes a copy because nth_element reorders it. An even count gives the upper middle, 3 for {1, 2,
// 3, 4}; with no values, 0 leaves the levels unshifted.
double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0.0;
  }
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

std::vector<SecondContrast> ProgrammeContrast(const SoundSummary& sound, double loudnessDb,
                                              double windowSeconds) {
  const std::size_t seconds = sound.Tenths() / 10;
  std::vector<StretchSound> windows(seconds);
  std::vector<double> brightness, width;
  for (std::size_t s = 0; s < seconds; ++s) {
    // With a 5 s window, second 0 asks for -2 to 3 s, past the recording's start.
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
    // A window at -80 against -23 differs by -57 and is held at -30.
    contrast[s].loudnessDb = std::clamp(windows[s].loudnessDb - loudnessDb, -30.0, 15.0);
    contrast[s].spreadDb = windows[s].levelSpreadDb;
    contrast[s].brightnessDb = windows[s].brightnessDb - usualBrightness;
    contrast[s].widthDb = windows[s].widthDb - usualWidth;
  }
  return contrast;
}

}  // namespace tessaly::verification
