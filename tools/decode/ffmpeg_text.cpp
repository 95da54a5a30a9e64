// SPDX-License-Identifier: MIT
#include "tools/decode/ffmpeg_text.h"

extern "C" {
#include <libavutil/error.h>
}

namespace tessaly::cut {

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

std::string LayoutName(const AVChannelLayout& layout) {
  char text[128] = {};
  AVChannelLayout named{};
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&named, layout.nb_channels);
  } else if (av_channel_layout_copy(&named, &layout) < 0) {
    return std::to_string(layout.nb_channels) + " channels";
  }
  const int described = av_channel_layout_describe(&named, text, sizeof text);
  av_channel_layout_uninit(&named);
  if (described < 0) {
    return std::to_string(layout.nb_channels) + " channels";
  }
  return text;
}

}  // namespace tessaly::cut
