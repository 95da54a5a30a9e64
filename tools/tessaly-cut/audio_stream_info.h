// What the decoder found in a recording's audio stream and what it does to
// the audio on the way to the filter.
#pragma once

#include <cstdint>
#include <string>

namespace tessaly::cut {

struct AudioStreamInfo {
  int streamIndex = -1;
  std::string codecName;
  int inputRate = 0;
  int inputChannels = 0;
  std::string inputLayout;        // as FFmpeg names it, e.g. "stereo", "5.1(side)"
  std::string inputSampleFormat;  // e.g. "s16", "fltp"
  std::uint32_t deliveredRate = 0;
  bool resampled = false;  // rate changed to 48000 Hz
  bool downmixed = false;  // more than two channels mixed down to stereo
  bool monoDuplicated = false;
  bool sampleFormatConverted = false;
  double durationSeconds = 0.0;  // container's estimate; 0 when unknown
};

}  // namespace tessaly::cut
