// SPDX-License-Identifier: MIT
// Where --sidecar puts an input's results: beside the recording, under the
// names players and DVR software look for.
//
//   edl         NAME.edl           Kodi, the MPlayer family (extension replaced)
//   txt         NAME.txt           Kodi and DVR software (frame-numbered list)
//   marks       marks              VDR, when the recording sits in a VDR
//                                  recording directory (*.rec); else NAME.marks
//   ffmetadata  NAME.chapters.txt  for ffmpeg -map_chapters
//   json        NAME.breaks.json
//   csv         NAME.breaks.csv
//   svg         NAME.breaks.svg
//
// "The Matrix.ts" gets "The Matrix.edl". A VDR recording folder ("*.rec")
// given as the input has its results inside, as its 00001.ts would.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

std::filesystem::path SidecarPath(const std::filesystem::path& input, OutputFormat format);

// The recording the sidecars of `input` belong to, as the ledger notes it:
// the file's name, or for a VDR recording (its folder or any piece in it)
// the folder's, so that all of its names are one recording.
std::string SidecarRecordingName(const std::filesystem::path& input);

// Inputs of --sidecar whose sidecar files would be those of an earlier input
// (rec.ts and rec.mkv both make rec.edl) or the input itself, each with the
// message it fails with; empty without --sidecar.
std::map<std::size_t, std::string> CollidingSidecars(const CutOptions& options);

}  // namespace tessaly::cut
