// SPDX-License-Identifier: MIT
// The layout of one labelled corpus recording: a list of parts, each of a
// kind and a length, from which the audio is rendered and the ground truth
// (where the commercial breaks are) is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::corpus {

enum class PartKind {
  kProgramme,  // speech, music or beds: not commercial
  kPause,      // a dramatic pause inside a programme: not commercial
  kGap,        // the short near-silence between spots or at a break's edge
  kSpot,       // one commercial
  kBumper,     // a station ident opening or closing a break
};

enum class ProgrammeStyle {
  kDrama,        // speech over a music bed
  kDocumentary,  // speech over a noise bed
  kRoomTone,     // speech over room tone near -60 dBFS
  kNews,         // speech over studio ambience, with short stings
  kMusic,        // songs separated by short silences
};

enum class ChannelUse { kStereo, kMono, kDualLanguage };

// How quiet a gap or pause is.
enum class Quietness { kDigitalZero, kMinus70, kMinus55, kMinus62 };

struct Part {
  PartKind kind = PartKind::kProgramme;
  double seconds = 0.0;
  ProgrammeStyle style = ProgrammeStyle::kDrama;
  ChannelUse channels = ChannelUse::kStereo;
  Quietness quietness = Quietness::kDigitalZero;  // of gaps and pauses
  double gainDb = 0.0;                            // level change of this part
  double nominalSeconds = 0.0;                    // of a spot
  std::uint64_t seed = 0;                         // what the part sounds like
};

struct Break {
  double start = 0.0;
  double end = 0.0;
  int spots = 0;
};

struct RecordingPlan {
  std::string name;
  std::string description;
  std::uint32_t sampleRate = 48000;
  double gainDb = 0.0;    // of the whole recording
  bool surround = false;  // rendered as 5.1 instead of stereo
  std::vector<Part> parts;

  double Seconds() const;
  // The commercial breaks: from the middle of the gap that opens a break to
  // the middle of the gap that closes it; a break running at the start or
  // the end of the recording begins at 0 or ends at the recording's end.
  std::vector<Break> Breaks() const;
};

// The ground truth as one JSON object.
std::string TruthJson(const RecordingPlan& plan);

}  // namespace tessaly::corpus
