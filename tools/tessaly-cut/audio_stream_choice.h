// Which stream of a recording tessaly-cut decodes.
#pragma once

#include <optional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tessaly::cut {

struct ChosenStream {
  int index = -1;
  const AVCodec* decoder = nullptr;
};

// The stream `requested` (its index in the file) when given, else FFmpeg's
// best audio stream, with a decoder for it. On failure returns nothing and
// sets `error`, e.g. "no audio stream".
std::optional<ChosenStream> ChooseAudioStream(AVFormatContext& format, std::optional<int> requested,
                                              std::string& error);

}  // namespace tessaly::cut
