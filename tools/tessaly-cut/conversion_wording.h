// SPDX-License-Identifier: MIT
// How tessaly-cut tells the user what is done to the audio of an input.
#pragma once

#include <string>

#include "tools/decode/audio_stream_info.h"

namespace tessaly::cut {

// What is done to the audio on its way to the filter, for -v; for example
// "16-bit stereo PCM at 48000 Hz, passed through bit-exact".
std::string DescribeConversion(const AudioStreamInfo& info);

// The one-line notice when the audio is resampled or its layout changed;
// empty when neither happens.
std::string ConversionNotice(const AudioStreamInfo& info);

}  // namespace tessaly::cut
