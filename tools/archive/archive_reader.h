// SPDX-License-Identifier: MIT
// Reads the archive for matching: the places of an indexed word, a range of
// a recording's words (read from its blob in place, never all of it), and
// the airings already known near a time. What is held in memory does not
// grow with the archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/archive/archive_file.h"
#include "tools/archive/recording_entry.h"
#include "tools/archive/sqlite_statement.h"

struct sqlite3_blob;

namespace tessaly::archive {

struct WordPlace {
  RecordingKey recording = 0;
  std::uint32_t place = 0;
};

struct KnownStretch {
  double start = 0.0;
  double end = 0.0;
};

class ArchiveReader {
 public:
  explicit ArchiveReader(const ArchiveFile& file);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // At most `most` + 1 places, so a caller can tell a word that is too common.
  void Places(std::uint32_t word, std::size_t most, std::vector<WordPlace>& into);
  std::vector<std::uint32_t> Words(RecordingKey recording, std::size_t first, std::size_t count);
  std::vector<KnownStretch> AiringsNear(RecordingKey recording, double from, double to);

  // The first failure of any read, empty when there was none: the reads
  // are made inside the matcher's loops, which check it once at the end.
  const std::string& Failure() const { return failure_; }

 private:
  void Note(int code);

  const ArchiveFile& file_;
  Statement places_;
  Statement airings_;
  sqlite3_blob* blob_ = nullptr;
  std::string failure_;
};

}  // namespace tessaly::archive
