// SPDX-License-Identifier: MIT
// What the decoder found in a recording's audio stream and what it does to
// the audio on the way to the filter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/report/frame_rate.h"
#include "tools/report/video_span.h"

namespace tessaly::cut {

struct AudioStreamInfo {
  int streamIndex = -1;
  std::string streamChoice;  // which stream was chosen and why, for -v
  std::string codecName;
  int inputRate = 0;
  int inputChannels = 0;
  std::string inputLayout;        // as FFmpeg names it, e.g. "stereo", "5.1(side)"
  std::string inputSampleFormat;  // e.g. "s16", "fltp"
  std::uint32_t deliveredRate = 0;
  bool resampled = false;  // rate changed to 48000 Hz
  bool downmixed = false;  // more than two channels mixed down to stereo
  std::string downmix;     // how, e.g. "FL>L, FR>R, FC>L+R -3 dB, LFE dropped, ..."
  bool monoDuplicated = false;
  bool sampleFormatConverted = false;
  double durationSeconds = 0.0;             // container's estimate; 0 when unknown
  FrameRate videoFrameRate;                 // of the recording's video; 25 without video
  VideoSpan video;                          // where the video lies on the presentation timeline
  bool frameRateFromRecordingInfo = false;  // a VDR recording's info file said so
  std::optional<long long> indexFrames;     // frames of a VDR recording's index file
};

}  // namespace tessaly::cut
