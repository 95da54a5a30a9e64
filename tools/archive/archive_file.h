// SPDX-License-Identifier: MIT
// The archive that runs share: one SQLite file of recordings, their
// fingerprints and where their stretches aired again. It is opened in WAL
// mode with a busy timeout, so parallel runs read while one writes; every
// failure names the file and says what to do, and nothing in it is deleted
// or rewritten unless a command asks for it.
#pragma once

#include <cstdint>
#include <string>

#include "tools/result/result.h"

struct sqlite3;

namespace tessaly::archive {

using cut::Outcome;
using cut::Result;

struct OpenRules {
  int busyMilliseconds = 10000;  // how long to wait for another run's transaction
  bool create = true;            // make the file when there is none
};

class ArchiveFile {
 public:
  static Result<ArchiveFile> Open(const std::string& path, const OpenRules& rules);
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
  ArchiveFile(ArchiveFile&& other) noexcept;
  ArchiveFile& operator=(ArchiveFile&& other) noexcept;

  sqlite3* Handle() const { return db_; }
  const std::string& Path() const { return path_; }
  int BusyMilliseconds() const { return busyMilliseconds_; }

  // "archive FILE: what went wrong; what to do", for SQLite's result `code`.
  std::string Failure(int code) const;

  // Runs `sql` (fixed text, no values) and says whether it succeeded.
  Outcome Execute(const char* sql) const;
  // Ends the open transaction without its changes. A rollback that fails
  // leaves nothing to report: SQLite undoes the changes either way.
  void Rollback() const;

 private:
  ArchiveFile(sqlite3* db, std::string path, int busyMilliseconds)
      : db_(db), path_(std::move(path)), busyMilliseconds_(busyMilliseconds) {}

  sqlite3* db_ = nullptr;
  std::string path_;
  int busyMilliseconds_ = 0;
};

// The words of failures that are not SQLite's own.
std::string ArchiveFailure(const std::string& path, const std::string& what);

}  // namespace tessaly::archive
