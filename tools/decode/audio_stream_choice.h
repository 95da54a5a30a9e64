// SPDX-License-Identifier: MIT
// Which stream of a recording tessaly-cut decodes.
#pragma once

#include <optional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "tools/result/result.h"

namespace tessaly::cut {

struct ChosenStream {
  int index = -1;
  const AVCodec* decoder = nullptr;
  std::string reason;  // for -v
};

// The stream `requested` (its index in the file) when given, else the audio
// stream that needs the least conversion on its way to the filter (see
// audio_stream_ranking.h), FFmpeg's best stream among equals; with a decoder
// for it; or why there is none, e.g. "no audio stream".
Result<ChosenStream> ChooseAudioStream(AVFormatContext& format, std::optional<int> requested);

}  // namespace tessaly::cut
