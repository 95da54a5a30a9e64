// SPDX-License-Identifier: MIT
// Folders given with --sidecar stand for the recordings in them: files
// whose extension is one of kRecordingExtensions (in any case), in name
// order, with --recursive also those of every subfolder. Hidden files and
// folders (".name") are left out, and so is what tessaly-cut writes itself
// (NAME.cut.EXT); links to folders are not followed, so a walk ends. In a
// VDR recording folder (*.rec) the recording is its first file, 00001.ts or
// 001.vdr, which VDR's marks belong to.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/result/result.h"

namespace tessaly::cut {

inline constexpr std::array<std::string_view, 16> kRecordingExtensions = {
    ".ts",  ".m2ts", ".mts", ".tp",  ".trp", ".mpg",  ".mpeg", ".vdr",
    ".mkv", ".mp4",  ".m4v", ".avi", ".mov", ".webm", ".wav",  ".flac"};

// "ts m2ts ... flac", for --help and messages.
std::string RecordingExtensionsInWords();

bool IsRecordingName(const std::filesystem::path& name);

// `inputs` with each folder replaced by its recordings; fails naming a
// folder that cannot be read or holds none.
Result<std::vector<std::string>> RecordingsOf(const std::vector<std::string>& inputs,
                                              bool recursive);

}  // namespace tessaly::cut
