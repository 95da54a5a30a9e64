// SPDX-License-Identifier: MIT
#include "tools/archive/archive_schema.h"

#include <sqlite3.h>

#include <array>
#include <string>

#include "tools/archive/sqlite_statement.h"

namespace tessaly::archive {
namespace {

// Step n brings version n to n + 1. Steps are only ever added.
constexpr std::array<const char*, kSchemaVersion> kSteps = {
    // Recordings by what identifies the file, their fingerprint as a blob
    // of little-endian words, the indexed words (one in eight) with where
    // they lie, and the stretches that aired again, grouped into spots.
    "CREATE TABLE recordings("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT NOT NULL,"
    "  size INTEGER NOT NULL,"
    "  modified INTEGER NOT NULL,"
    "  duration REAL NOT NULL,"
    "  service TEXT,"
    "  UNIQUE(name, size, modified));"
    "CREATE TABLE fingerprints("
    "  recording INTEGER PRIMARY KEY REFERENCES recordings(id) ON DELETE CASCADE,"
    "  hop REAL NOT NULL,"
    "  words BLOB NOT NULL);"
    "CREATE TABLE word_index("
    "  word INTEGER NOT NULL,"
    "  recording INTEGER NOT NULL,"
    "  place INTEGER NOT NULL,"
    "  PRIMARY KEY(word, recording, place)) WITHOUT ROWID;"
    "CREATE TABLE spots(id INTEGER PRIMARY KEY);"
    "CREATE TABLE airings("
    "  id INTEGER PRIMARY KEY,"
    "  spot INTEGER NOT NULL REFERENCES spots(id),"
    "  recording INTEGER NOT NULL REFERENCES recordings(id) ON DELETE CASCADE,"
    "  start REAL NOT NULL,"
    "  end REAL NOT NULL,"
    "  kind TEXT NOT NULL CHECK(kind IN ('spot', 'programme')));"
    "CREATE INDEX airings_by_recording ON airings(recording, start);"
    "CREATE INDEX airings_by_spot ON airings(spot);",
};

struct FileMarks {
  int version = 0;
  int application = 0;
  bool empty = true;
};

// SQLite's result code of the first read that failed, or SQLITE_OK.
int ReadMarks(const ArchiveFile& file, FileMarks& marks) {
  Statement version(file.Handle(), "PRAGMA user_version");
  Statement application(file.Handle(), "PRAGMA application_id");
  Statement tables(file.Handle(), "SELECT count(*) FROM sqlite_schema");
  for (Statement* read : {&version, &application, &tables}) {
    if (!read->Prepared()) {
      return read->PrepareCode();
    }
    if (const int code = read->Step(); code != SQLITE_ROW) {
      return code;
    }
  }
  marks.version = static_cast<int>(version.Integer(0));
  marks.application = static_cast<int>(application.Integer(0));
  marks.empty = tables.Integer(0) == 0;
  return SQLITE_OK;
}

// Why a file with these marks is not to be used, or empty.
std::string Refusal(const ArchiveFile& file, const FileMarks& marks) {
  if (!marks.empty && marks.application != kApplicationId) {
    return ArchiveFailure(file.Path(),
                          "is an SQLite database of another program; give --archive a new file");
  }
  if (marks.version > kSchemaVersion) {
    return ArchiveFailure(file.Path(),
                          "was written by a newer version (archive version " +
                              std::to_string(marks.version) + ", this one reads up to " +
                              std::to_string(kSchemaVersion) +
                              "); use the newer tessaly-cut with it, or give another file");
  }
  return {};
}

}  // namespace

Outcome CheckSchemaMarks(const ArchiveFile& file) {
  FileMarks marks;
  if (const int code = ReadMarks(file, marks); code != SQLITE_OK) {
    return Outcome::Failure(file.Failure(code));
  }
  if (std::string refusal = Refusal(file, marks); !refusal.empty()) {
    return Outcome::Failure(std::move(refusal));
  }
  return cut::Succeeded();
}

Outcome BringSchemaForward(const ArchiveFile& file) {
  // Immediate: two runs that open a new file at once make its tables once.
  if (Outcome begun = file.Execute("BEGIN IMMEDIATE"); !begun) {
    return begun;
  }
  const auto refuse = [&](std::string reason) {
    file.Rollback();
    return Outcome::Failure(std::move(reason));
  };
  FileMarks marks;
  if (const int code = ReadMarks(file, marks); code != SQLITE_OK) {
    return refuse(file.Failure(code));
  }
  if (std::string refusal = Refusal(file, marks); !refusal.empty()) {
    return refuse(std::move(refusal));
  }
  for (int step = marks.version; step < kSchemaVersion; ++step) {
    if (Outcome done = file.Execute(kSteps[static_cast<std::size_t>(step)]); !done) {
      return refuse(done.error);
    }
  }
  if (marks.version < kSchemaVersion) {
    // PRAGMA takes no bound values; both numbers are this program's constants.
    const std::string mark = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (Outcome marked = file.Execute(mark.c_str()); !marked) {
      return refuse(marked.error);
    }
  }
  if (Outcome committed = file.Execute("COMMIT"); !committed) {
    return refuse(committed.error);
  }
  return cut::Succeeded();
}

}  // namespace tessaly::archive
