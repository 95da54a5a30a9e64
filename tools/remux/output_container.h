// SPDX-License-Identifier: MIT
// The container a remuxed recording is written in: the one its file name's
// extension names (.mkv, .ts, .mp4 and whatever else FFmpeg knows by its
// extension), or else the recording's own.
#pragma once

#include <filesystem>
#include <string>

#include "tools/result/result.h"

namespace tessaly::cut::remux {

struct OutputContainer {
  std::string muxer;  // FFmpeg's short name: "matroska", "mpegts", "mp4"
  bool holdsChapters = false;

  bool operator==(const OutputContainer&) const = default;
};

// `inputDemuxer` is the demuxer's name as FFmpeg gives it ("matroska,webm").
Result<OutputContainer> ContainerFor(const std::filesystem::path& output,
                                     const std::string& inputDemuxer);

}  // namespace tessaly::cut::remux
