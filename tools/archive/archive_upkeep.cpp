// SPDX-License-Identifier: MIT
#include "tools/archive/archive_upkeep.h"

#include <sqlite3.h>

#include "tools/archive/sqlite_statement.h"

namespace tessaly::archive {

Result<std::vector<RecordingSummary>> ListRecordings(const ArchiveFile& file) {
  using Listed = Result<std::vector<RecordingSummary>>;
  Statement list(file.Handle(),
                 "SELECT r.id, r.name, r.duration / 3600.0, r.service, "
                 "  (SELECT count(*) FROM airings a WHERE a.recording = r.id AND a.kind = 'spot') "
                 "FROM recordings r ORDER BY r.id");
  if (!list.Prepared()) {
    return Listed::Failure(file.Failure(list.PrepareCode()));
  }
  std::vector<RecordingSummary> found;
  int code = SQLITE_ROW;
  while ((code = list.Step()) == SQLITE_ROW) {
    found.push_back({list.Integer(0), list.Text(1), list.Real(2), list.Integer(4), list.Text(3)});
  }
  if (code != SQLITE_DONE) {
    return Listed::Failure(file.Failure(code));
  }
  return Listed::Success(std::move(found));
}

Result<std::vector<Airing>> SpotAirings(const ArchiveFile& file, std::int64_t spot) {
  using Found = Result<std::vector<Airing>>;
  Statement find(file.Handle(),
                 "SELECT a.spot, a.recording, r.name, a.start, a.end, a.kind "
                 "FROM airings a JOIN recordings r ON r.id = a.recording "
                 "WHERE a.spot = ?1 ORDER BY a.recording, a.start");
  if (!find.Prepared()) {
    return Found::Failure(file.Failure(find.PrepareCode()));
  }
  find.Bind(1, spot);
  std::vector<Airing> found;
  int code = SQLITE_ROW;
  while ((code = find.Step()) == SQLITE_ROW) {
    found.push_back({find.Integer(0), find.Integer(1), find.Text(2), find.Real(3), find.Real(4),
                     find.Text(5) == "spot" ? AiringKind::kSpot : AiringKind::kProgramme});
  }
  if (code != SQLITE_DONE) {
    return Found::Failure(file.Failure(code));
  }
  return Found::Success(std::move(found));
}

Result<std::vector<std::string>> CheckIntegrity(const ArchiveFile& file) {
  using Checked = Result<std::vector<std::string>>;
  Statement check(file.Handle(), "PRAGMA integrity_check");
  if (!check.Prepared()) {
    return Checked::Failure(file.Failure(check.PrepareCode()));
  }
  std::vector<std::string> problems;
  int code = SQLITE_ROW;
  while ((code = check.Step()) == SQLITE_ROW) {
    if (const std::string line = check.Text(0); line != "ok") {
      problems.push_back(line);
    }
  }
  if (code != SQLITE_DONE) {
    // A file too damaged to check is itself the finding.
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) {
      problems.push_back(sqlite3_errstr(code));
      return Checked::Success(std::move(problems));
    }
    return Checked::Failure(file.Failure(code));
  }
  return Checked::Success(std::move(problems));
}

Outcome Vacuum(const ArchiveFile& file) {
  return file.Execute("VACUUM");
}

}  // namespace tessaly::archive
