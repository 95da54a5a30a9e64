// SPDX-License-Identifier: MIT
// What a recording's sidecars were made from: the recording's size and
// modification time as they were before it was analysed, and a digest of
// the options that shape the result. Sidecars whose stamp matches the
// recording and the options of a new run are current; a library run skips
// such recordings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

struct RecordingStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::uint64_t optionsDigest = 0;

  friend bool operator==(const RecordingStamp&, const RecordingStamp&) = default;
};

// The options that change what a sidecar holds, as text: the analysis
// (mode, --set, --start-offset, --audio-stream, --buffer-ms, --verify) and
// the EDL action. Formats are not among them: each sidecar is one format.
std::string ResultShapingOptions(const CutOptions& options);

// The stamp of `recording` (its link followed) for `options`, a VDR folder's
// over all its pieces (their sizes summed, the latest change); nothing when
// it cannot be looked at.
std::optional<RecordingStamp> StampOf(const std::filesystem::path& recording,
                                      const CutOptions& options);

// "SIZE:NANOSECONDS:DIGEST", and back (nothing for anything else).
std::string FormatStamp(const RecordingStamp& stamp);
std::optional<RecordingStamp> ParseStamp(const std::string& field);

}  // namespace tessaly::cut
