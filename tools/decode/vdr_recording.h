// SPDX-License-Identifier: MIT
// A VDR recording as VDR keeps it: a folder named "*.rec" holding the
// recording in pieces 00001.ts, 00002.ts, ... (VDR starts a new piece when
// one reaches its size limit, and plays them back to back as one stream),
// an "info" file whose "F" line gives the frame rate, and an "index" file of
// one entry per video frame.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/report/frame_rate.h"

namespace tessaly::cut {

struct VdrRecording {
  std::filesystem::path folder;
  std::vector<std::string> pieces;       // in order, from 00001.ts on without a gap
  std::optional<FrameRate> frameRate;    // from the info file's F line
  std::optional<long long> indexFrames;  // entries of the index file

  bool operator==(const VdrRecording&) const = default;
};

// The recording that `input` names: a "*.rec" folder, or any of its pieces;
// nullopt for anything else (a folder without 00001.ts is not one).
std::optional<VdrRecording> FindVdrRecording(const std::filesystem::path& input);

// The piece after `piece` in VDR's numbering ("00002.ts" after
// "00001.ts"), in the same folder.
std::filesystem::path NextVdrPiece(const std::filesystem::path& piece);

// The frame rate of an info file's "F" line, e.g. "F 25" or
// "F 29.97002997 1920 1080 i 16:9": whole rates as they are, the NTSC rates
// as n * 1000/1001; nullopt without a plausible one.
std::optional<FrameRate> VdrInfoFrameRate(const std::string& infoText);

}  // namespace tessaly::cut
