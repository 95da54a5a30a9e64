// SPDX-License-Identifier: MIT
// The archive's tables and how an older file is brought forward. The
// version is SQLite's user_version; a file of a newer version is refused,
// never rewritten.
#pragma once

#include "tools/archive/archive_file.h"

namespace tessaly::archive {

inline constexpr int kSchemaVersion = 1;
// Marks the file as this archive (SQLite's application_id): "TSAR".
inline constexpr int kApplicationId = 0x54534152;

// Refuses, without writing anything, a file of another program or of a
// newer version.
Outcome CheckSchemaMarks(const ArchiveFile& file);

// Reads the version and applies each missing step in one transaction.
Outcome BringSchemaForward(const ArchiveFile& file);

}  // namespace tessaly::archive
