// SPDX-License-Identifier: MIT
#include "tools/verification/sound_summary.h"

#include <algorithm>
#include <cmath>

namespace tessaly::verification {
namespace {

// Turns per-tenth powers into six running sums, filled once in the constructor and only read
// afterwards. A query subtracts two entries of each sum, so its cost does not grow with the
// stretch; queries in seconds are first converted to tenth indices.
double Db(double power) {
  return BlockEvidence::PowerDb(power);
}

}  // namespace

SoundSummary::SoundSummary(const std::vector<TenthSound>& tenthSounds, double quietLineDb) {
  const std::size_t tenths = tenthSounds.size();
  for (std::vector<double>* sums :
       {&power_, &slope_, &side_, &soundingLevel_, &soundingLevelSquared_, &sounding_}) {
    sums->assign(tenths + 1, 0.0);
  }
  for (std::size_t t = 0; t < tenths; ++t) {
    power_[t + 1] = power_[t] + tenthSounds[t].level;
    slope_[t + 1] = slope_[t] + tenthSounds[t].slope;
    side_[t + 1] = side_[t] + tenthSounds[t].side;
  }
  // The level that moves, as loudness meters show it: 400 ms around each
  // tenth, so the syllables of speech do not count as a changing level.
  for (std::size_t t = 0; t < tenths; ++t) {
    // The window is [t - 2, t + 2), cut short at the ends: tenth 0 averages two tenths, not four.
    // It reads power_ ahead of t, so that sum must already be complete.
    const std::size_t first = t >= 2 ? t - 2 : 0;
    const std::size_t last = std::min(tenths, t + 2);
    const double momentary = (power_[last] - power_[first]) / static_cast<double>(last - first);
    // Subtracting running sums can round to just below zero.
    const double level = Db(std::max(momentary, 0.0));
    const bool sounding = Db(tenthSounds[t].level) > quietLineDb;
    sounding_[t + 1] = sounding_[t] + (sounding ? 1.0 : 0.0);
    soundingLevel_[t + 1] = soundingLevel_[t] + (sounding ? level : 0.0);
    soundingLevelSquared_[t + 1] = soundingLevelSquared_[t] + (sounding ? level * level : 0.0);
  }
}

StretchSound SoundSummary::Of(std::ptrdiff_t first, std::ptrdiff_t last) const {
  const auto tenths = static_cast<std::ptrdiff_t>(Tenths());
  first = std::clamp<std::ptrdiff_t>(first, 0, tenths);
  // Clamping against the already clamped first makes a reversed range empty, which returns the
  // defaults.
  last = std::clamp<std::ptrdiff_t>(last, first, tenths);
  StretchSound sound;
  if (last == first) {
    return sound;
  }
  const auto a = static_cast<std::size_t>(first);
  const auto b = static_cast<std::size_t>(last);
  const double count = static_cast<double>(b - a);
  const double power = power_[b] - power_[a];
  sound.loudnessDb = Db(power / count);
  if (power > 0.0) {
    sound.brightnessDb = std::max(-30.0, Db((slope_[b] - slope_[a]) / power));
    sound.widthDb = std::max(-30.0, Db((side_[b] - side_[a]) / power));
  }
  const double sounding = sounding_[b] - sounding_[a];
  sound.soundingShare = sounding / count;
  if (sounding >= 2.0) {
    const double mean = (soundingLevel_[b] - soundingLevel_[a]) / sounding;
    const double meanSquare = (soundingLevelSquared_[b] - soundingLevelSquared_[a]) / sounding;
    // Mean square minus squared mean: levels -20 and -24 give 488 - 484 = 4, a spread of 2 dB.
    // Rounding could make it negative, and the root NaN.
    sound.levelSpreadDb = std::sqrt(std::max(0.0, meanSquare - mean * mean));
  }
  return sound;
}

StretchSound SoundSummary::OfSeconds(double from, double to) const {
  // Rounds outwards, so partly covered tenths count whole: 0.25 to 0.52 s reads tenths [2, 6).
  return Of(static_cast<std::ptrdiff_t>(std::floor(from / kTenthSeconds)),
            static_cast<std::ptrdiff_t>(std::ceil(to / kTenthSeconds)));
}

}  // namespace tessaly::verification
