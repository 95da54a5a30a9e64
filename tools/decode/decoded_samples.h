// SPDX-License-Identifier: MIT
// The samples of a decoded FFmpeg frame, whatever their format, as one row
// of doubles per channel on the 16-bit scale (an s16 sample keeps its value,
// float samples are multiplied by 32768), for the stereo downmix.
#pragma once

#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace tessaly::cut {

// Fills `planes` with frame.ch_layout.nb_channels rows of frame.nb_samples;
// false for a sample format it does not know.
bool ReadSamplesAsDouble(const AVFrame& frame, std::vector<std::vector<double>>& planes);

}  // namespace tessaly::cut
