// SPDX-License-Identifier: MIT
// The one way into FFmpeg's demuxers: every reader of a recording opens it
// here, so a name from the command line is opened as InputSource says (a
// local file or standard input, never a URL), with its protocol whitelist,
// its demuxer options and the deadline for opening.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tools/decode/ffmpeg_handles.h"
#include "tools/decode/input_source.h"
#include "tools/decode/open_deadline.h"
#include "tools/decode/piece_reader.h"
#include "tools/result/result.h"

namespace tessaly::cut {

// An opened demuxer whose streams are found, with the deadline its interrupt
// callback checks (disarmed once opened: reading takes as long as the
// recording needs).
struct OpenedDemuxer {
  std::unique_ptr<OpenDeadline> deadline;  // first: it outlives the format context
  std::unique_ptr<PieceReader> pieces;     // the bytes, when read in pieces; outlives it too
  FormatHandle format;
};

// The demuxer, or why not, e.g. "cannot open: No such file or directory".
Result<OpenedDemuxer> OpenDemuxer(const InputSource& source);

}  // namespace tessaly::cut
