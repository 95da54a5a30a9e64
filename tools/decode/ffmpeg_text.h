// SPDX-License-Identifier: MIT
// FFmpeg's codes and channel layouts as text for messages.
#pragma once

#include <string>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace tessaly::cut {

// FFmpeg's description of an error code.
std::string ErrorText(int code);

// FFmpeg's name of a layout, e.g. "stereo" or "5.1(side)". Files that do not
// say which channels they hold (a plain WAV) get FFmpeg's default layout for
// their channel count, as the resampler would.
std::string LayoutName(const AVChannelLayout& layout);

}  // namespace tessaly::cut
