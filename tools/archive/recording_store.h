// SPDX-License-Identifier: MIT
// Recordings into and out of the archive. Each recording goes in with its
// fingerprint, its indexed words and its airings in one transaction, so a
// run that fails or is killed leaves the archive as it was before it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "tools/archive/archive_file.h"
#include "tools/archive/recording_entry.h"

namespace tessaly::archive {

// The key of a recording already in the archive.
Result<std::optional<RecordingKey>> FindRecording(const ArchiveFile& file,
                                                  const RecordingIdentity& identity);

// Adds a recording that is not in the archive yet, with the airings it
// shares with archived ones; returns its key. A placed airing pair also
// sets the kind of the airings stored before of the spot it joins.
Result<RecordingKey> AddRecording(const ArchiveFile& file, const RecordingEntry& entry,
                                  std::span<const std::uint32_t> words, double hopSeconds,
                                  std::span<const AiringPair> airings);

// Removes a recording, its fingerprint, its index words and its airings;
// false when there was none of that name.
Result<bool> ForgetRecording(const ArchiveFile& file, const std::string& name);

}  // namespace tessaly::archive
