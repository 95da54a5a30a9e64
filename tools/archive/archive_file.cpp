// SPDX-License-Identifier: MIT
#include "tools/archive/archive_file.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/archive/archive_schema.h"

namespace tessaly::archive {
namespace {

// The first 16 bytes of every SQLite 3 database.
constexpr std::array<char, 16> kSqliteHeader = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// A file that exists, is not empty and does not begin as an SQLite
// database does: it is not handed to SQLite at all.
bool ForeignFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error) || std::filesystem::file_size(path, error) == 0) {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::array<char, 16> head{};
  in.read(head.data(), head.size());
  return !in || head != kSqliteHeader;
}

}  // namespace

std::string ArchiveFailure(const std::string& path, const std::string& what) {
  return "archive " + path + ": " + what;
}

std::string ArchiveFile::Failure(int code) const {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ArchiveFailure(path_, "locked by another program for more than " +
                                       std::to_string(busyMilliseconds_ / 1000.0).substr(0, 4) +
                                       " s; run again when it has finished");
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return ArchiveFailure(
          path_, "cannot be written (read-only); make it writable, or give another file");
    case SQLITE_CORRUPT:
      return ArchiveFailure(
          path_,
          "is damaged; 'tessaly-archive check' says where; restore a copy or give "
          "a new file (nothing in it was changed)");
    case SQLITE_NOTADB:
      return ArchiveFailure(path_, "is not an SQLite database; give --archive a new file");
    case SQLITE_FULL:
      return ArchiveFailure(path_,
                            "the disk is full; free some space (the archive is as it was "
                            "before this recording)");
    case SQLITE_IOERR:
      return ArchiveFailure(path_, "could not be read or written (" +
                                       std::string(sqlite3_errstr(code)) +
                                       "); the archive is as it was before this recording");
    case SQLITE_CANTOPEN:
      return ArchiveFailure(path_,
                            "cannot be opened; check that its folder exists and may be "
                            "written");
    default:
      break;
  }
  const char* message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  return ArchiveFailure(path_, std::string(message));
}

Outcome ArchiveFile::Execute(const char* sql) const {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    return Outcome::Failure(Failure(sqlite3_extended_errcode(db_)));
  }
  return cut::Succeeded();
}

void ArchiveFile::Rollback() const {
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Result<ArchiveFile> ArchiveFile::Open(const std::string& path, const OpenRules& rules) {
  std::error_code error;
  if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) {
    return Result<ArchiveFile>::Failure(ArchiveFailure(path, "is not a regular file"));
  }
  if (!rules.create && !std::filesystem::exists(path, error)) {
    return Result<ArchiveFile>::Failure(ArchiveFailure(path, "does not exist"));
  }
  if (ForeignFile(path)) {
    return Result<ArchiveFile>::Failure(ArchiveFailure(
        path, "is not an SQLite database; give --archive a new file (this one was not touched)"));
  }
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | (rules.create ? SQLITE_OPEN_CREATE : 0);
  const int opened = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  ArchiveFile file(db, path, rules.busyMilliseconds);
  if (opened != SQLITE_OK) {
    return Result<ArchiveFile>::Failure(file.Failure(opened));
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, rules.busyMilliseconds);
  if (sqlite3_db_readonly(db, "main") == 1) {
    return Result<ArchiveFile>::Failure(file.Failure(SQLITE_READONLY));
  }
  // Before anything is written: a file that is not ours stays as it is.
  if (Outcome marks = CheckSchemaMarks(file); !marks) {
    return Result<ArchiveFile>::Failure(marks.error);
  }
  // WAL: readers never wait for the one writer, and a killed writer leaves
  // the last committed state.
  // In WAL mode, synchronous NORMAL still leaves a consistent file after a
  // crash (a power cut may lose the last recording added, never more), and
  // spares a disk flush per recording.
  if (Outcome wal = file.Execute(
          "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON");
      !wal) {
    return Result<ArchiveFile>::Failure(wal.error);
  }
  if (Outcome schema = BringSchemaForward(file); !schema) {
    return Result<ArchiveFile>::Failure(schema.error);
  }
  return Result<ArchiveFile>::Success(std::move(file));
}

ArchiveFile::~ArchiveFile() {
  sqlite3_close_v2(db_);
}

ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept
    : db_(other.db_), path_(std::move(other.path_)), busyMilliseconds_(other.busyMilliseconds_) {
  other.db_ = nullptr;
}

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = other.db_;
    path_ = std::move(other.path_);
    busyMilliseconds_ = other.busyMilliseconds_;
    other.db_ = nullptr;
  }
  return *this;
}

}  // namespace tessaly::archive
