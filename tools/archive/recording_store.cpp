// SPDX-License-Identifier: MIT
#include "tools/archive/recording_store.h"

#include <sqlite3.h>

#include "tools/archive/sqlite_statement.h"
#include "tools/fingerprint/indexed_words.h"

namespace tessaly::archive {
namespace {

const char* KindName(AiringKind kind) {
  return kind == AiringKind::kSpot ? "spot" : "programme";
}

// A transaction that rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(const ArchiveFile& file) : file_(file) {}
  ~Transaction() {
    if (open_) {
      file_.Rollback();
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  Outcome Begin() {
    Outcome begun = file_.Execute("BEGIN IMMEDIATE");
    open_ = static_cast<bool>(begun);
    return begun;
  }
  Outcome Commit() {
    Outcome committed = file_.Execute("COMMIT");
    open_ = !committed;
    return committed;
  }

 private:
  const ArchiveFile& file_;
  bool open_ = false;
};

// The spot of an airing of `recording` that overlaps [start, end] by more
// than half of the shorter, or 0.
Result<std::int64_t> SpotAt(const ArchiveFile& file, RecordingKey recording, double start,
                            double end) {
  Statement find(file.Handle(),
                 "SELECT spot FROM airings WHERE recording = ?1 AND start < ?3 AND end > ?2 AND "
                 "min(end, ?3) - max(start, ?2) > 0.5 * min(end - start, ?3 - ?2) LIMIT 1");
  find.Bind(1, recording).Bind(2, start).Bind(3, end);
  const int code = find.Step();
  if (code == SQLITE_ROW) {
    return Result<std::int64_t>::Success(find.Integer(0));
  }
  if (code != SQLITE_DONE) {
    return Result<std::int64_t>::Failure(file.Failure(code));
  }
  return Result<std::int64_t>::Success(0);
}

Outcome Done(const ArchiveFile& file, Statement& statement) {
  if (!statement.Prepared()) {
    return Outcome::Failure(file.Failure(statement.PrepareCode()));
  }
  const int code = statement.Step();
  statement.Reset();
  if (code != SQLITE_DONE && code != SQLITE_ROW) {
    return Outcome::Failure(file.Failure(code));
  }
  return cut::Succeeded();
}

Outcome AddAiring(const ArchiveFile& file, Statement& insert, std::int64_t spot,
                  RecordingKey recording, double start, double end, AiringKind kind) {
  insert.Bind(1, spot)
      .Bind(2, recording)
      .Bind(3, start)
      .Bind(4, end)
      .Bind(5, std::string_view(KindName(kind)));
  return Done(file, insert);
}

}  // namespace

Result<std::optional<RecordingKey>> FindRecording(const ArchiveFile& file,
                                                  const RecordingIdentity& identity) {
  using Found = Result<std::optional<RecordingKey>>;
  Statement find(file.Handle(),
                 "SELECT id FROM recordings WHERE name = ?1 AND size = ?2 AND modified = ?3");
  if (!find.Prepared()) {
    return Found::Failure(file.Failure(find.PrepareCode()));
  }
  find.Bind(1, std::string_view(identity.name)).Bind(2, identity.size).Bind(3, identity.modified);
  const int code = find.Step();
  if (code == SQLITE_ROW) {
    return Found::Success(find.Integer(0));
  }
  if (code != SQLITE_DONE) {
    return Found::Failure(file.Failure(code));
  }
  return Found::Success(std::nullopt);
}

Result<RecordingKey> AddRecording(const ArchiveFile& file, const RecordingEntry& entry,
                                  std::span<const std::uint32_t> words, double hopSeconds,
                                  std::span<const AiringPair> airings) {
  using Added = Result<RecordingKey>;
  Transaction transaction(file);
  if (Outcome begun = transaction.Begin(); !begun) {
    return Added::Failure(begun.error);
  }
  Statement recording(file.Handle(),
                      "INSERT INTO recordings(name, size, modified, duration, service) "
                      "VALUES(?1, ?2, ?3, ?4, ?5)");
  recording.Bind(1, std::string_view(entry.identity.name))
      .Bind(2, entry.identity.size)
      .Bind(3, entry.identity.modified)
      .Bind(4, entry.durationSeconds);
  if (entry.service) {
    recording.Bind(5, std::string_view(*entry.service));
  } else {
    recording.BindNull(5);
  }
  if (Outcome done = Done(file, recording); !done) {
    return Added::Failure(done.error);
  }
  const RecordingKey key = sqlite3_last_insert_rowid(file.Handle());
  Statement fingerprint(file.Handle(),
                        "INSERT INTO fingerprints(recording, hop, words) VALUES(?1, ?2, ?3)");
  fingerprint.Bind(1, key).Bind(2, hopSeconds).Bind(3, words);
  if (Outcome done = Done(file, fingerprint); !done) {
    return Added::Failure(done.error);
  }
  Statement index(file.Handle(),
                  "INSERT OR IGNORE INTO word_index(word, recording, place) VALUES(?1, ?2, ?3)");
  for (std::size_t place = 0; place < words.size(); ++place) {
    if (!fingerprint::Indexed(words[place])) {
      continue;
    }
    index.Bind(1, static_cast<std::int64_t>(words[place]))
        .Bind(2, key)
        .Bind(3, static_cast<std::int64_t>(place));
    if (Outcome done = Done(file, index); !done) {
      return Added::Failure(done.error);
    }
  }
  Statement spot(file.Handle(), "INSERT INTO spots DEFAULT VALUES");
  Statement airing(file.Handle(),
                   "INSERT INTO airings(spot, recording, start, end, kind) "
                   "VALUES(?1, ?2, ?3, ?4, ?5)");
  // A later recording may place a stretch stored before: the same last spot
  // of a break, stored as programme while it had aired only twice, is a
  // spot once a third airing shows it among other spots.
  Statement placed(file.Handle(), "UPDATE airings SET kind = ?2 WHERE spot = ?1 AND kind <> ?2");
  for (const AiringPair& pair : airings) {
    Result<std::int64_t> known = SpotAt(file, pair.partner, pair.partnerStart, pair.partnerEnd);
    if (!known) {
      return Added::Failure(known.error);
    }
    std::int64_t id = *known.value;
    if (id != 0 && pair.placed) {
      placed.Bind(1, id).Bind(2, std::string_view(KindName(pair.kind)));
      if (Outcome done = Done(file, placed); !done) {
        return Added::Failure(done.error);
      }
    }
    if (id == 0) {
      if (Outcome done = Done(file, spot); !done) {
        return Added::Failure(done.error);
      }
      id = sqlite3_last_insert_rowid(file.Handle());
      if (Outcome done = AddAiring(file, airing, id, pair.partner, pair.partnerStart,
                                   pair.partnerEnd, pair.kind);
          !done) {
        return Added::Failure(done.error);
      }
    }
    Result<std::int64_t> here = SpotAt(file, key, pair.start, pair.end);
    if (!here) {
      return Added::Failure(here.error);
    }
    if (*here.value == 0) {
      if (Outcome done = AddAiring(file, airing, id, key, pair.start, pair.end, pair.kind); !done) {
        return Added::Failure(done.error);
      }
    }
  }
  if (Outcome committed = transaction.Commit(); !committed) {
    return Added::Failure(committed.error);
  }
  return Added::Success(key);
}

Result<bool> ForgetRecording(const ArchiveFile& file, const std::string& name) {
  Transaction transaction(file);
  if (Outcome begun = transaction.Begin(); !begun) {
    return Result<bool>::Failure(begun.error);
  }
  Statement find(file.Handle(), "SELECT id FROM recordings WHERE name = ?1");
  find.Bind(1, std::string_view(name));
  std::vector<RecordingKey> keys;
  int code = SQLITE_ROW;
  while ((code = find.Step()) == SQLITE_ROW) {
    keys.push_back(find.Integer(0));
  }
  if (code != SQLITE_DONE) {
    return Result<bool>::Failure(file.Failure(code));
  }
  Statement words(file.Handle(), "DELETE FROM word_index WHERE recording = ?1");
  Statement recording(file.Handle(), "DELETE FROM recordings WHERE id = ?1");
  for (const RecordingKey key : keys) {
    words.Bind(1, key);
    recording.Bind(1, key);
    for (Statement* remove : {&words, &recording}) {
      if (Outcome done = Done(file, *remove); !done) {
        return Result<bool>::Failure(done.error);
      }
    }
  }
  // Spots with no airing left.
  if (Outcome done = file.Execute("DELETE FROM spots WHERE id NOT IN (SELECT spot FROM airings)");
      !done) {
    return Result<bool>::Failure(done.error);
  }
  if (Outcome committed = transaction.Commit(); !committed) {
    return Result<bool>::Failure(committed.error);
  }
  return Result<bool>::Success(!keys.empty());
}

}  // namespace tessaly::archive
