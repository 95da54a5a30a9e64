// SPDX-License-Identifier: MIT
// The media module's one exported function (see media_module.h).
extern "C" {
#include <libavutil/log.h>
}

#include "tools/tessaly-cut/ffmpeg_media_library.h"

extern "C" __attribute__((visibility("default"))) tessaly::cut::MediaLibrary*
tessaly_media_library_1() {
  // FFmpeg's own messages would interleave with ours; damage is counted and
  // reported once per input instead.
  av_log_set_level(AV_LOG_QUIET);
  return new tessaly::cut::FfmpegMediaLibrary();
}
