// SPDX-License-Identifier: MIT
// What tessaly-archive shows of an archive and does to it.
#pragma once

#include <string>
#include <vector>

#include "tools/archive/archive_file.h"
#include "tools/archive/recording_entry.h"

namespace tessaly::archive {

struct RecordingSummary {
  RecordingKey key = 0;
  std::string name;
  double hours = 0.0;
  std::int64_t spots = 0;  // stretches of it taken for spots that aired elsewhere too
  std::string service;
};

Result<std::vector<RecordingSummary>> ListRecordings(const ArchiveFile& file);

// Every airing of one spot, in recording order.
Result<std::vector<Airing>> SpotAirings(const ArchiveFile& file, std::int64_t spot);

// SQLite's integrity check: empty when the file is sound, else what it found.
Result<std::vector<std::string>> CheckIntegrity(const ArchiveFile& file);

// Gives the space of forgotten recordings back to the file system.
Outcome Vacuum(const ArchiveFile& file);

}  // namespace tessaly::archive
