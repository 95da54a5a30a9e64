// SPDX-License-Identifier: MIT
// The cues of the detection pass, each of which can be switched off to see
// what it contributes.
#pragma once

#include <array>
#include <string_view>

namespace tessaly::verification {

enum class Cue {
  kGaps,
  kCuts,
  kRhythm,
  kFilter,
  kLoudness,
  kStereo,
  kSpectrum,
  kRecurrence,
  kRepetition
};

struct CueRow {
  Cue cue;
  std::string_view name;  // as --verify-without takes it
  std::string_view help;
};

inline constexpr std::array<CueRow, 9> kCues = {{
    {Cue::kGaps, "gaps", "short near-silences between items"},
    {Cue::kCuts, "cuts", "hard cuts: the sound changes without a gap"},
    {Cue::kRhythm, "rhythm", "items as long as spots are sold"},
    {Cue::kFilter, "filter", "the filter's own commercial segments"},
    {Cue::kLoudness, "loudness", "level spread (spots are compressed)"},
    {Cue::kStereo, "stereo", "stereo width against the usual"},
    {Cue::kSpectrum, "spectrum", "brightness against the usual"},
    {Cue::kRecurrence, "recurrence", "how much of the recording sounds alike"},
    {Cue::kRepetition, "repetition", "stretches that air again in other recordings (--archive)"},
}};

class CueSet {
 public:
  bool On(Cue cue) const { return (off_ & Bit(cue)) == 0; }
  void SwitchOff(Cue cue) { off_ |= Bit(cue); }

 private:
  static unsigned Bit(Cue cue) { return 1u << static_cast<unsigned>(cue); }
  unsigned off_ = 0;
};

}  // namespace tessaly::verification
