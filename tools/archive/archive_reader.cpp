// SPDX-License-Identifier: MIT
#include "tools/archive/archive_reader.h"

#include <sqlite3.h>

#include <algorithm>

namespace tessaly::archive {

ArchiveReader::ArchiveReader(const ArchiveFile& file)
    : file_(file),
      places_(file.Handle(), "SELECT recording, place FROM word_index WHERE word = ?1 LIMIT ?2"),
      airings_(file.Handle(),
               "SELECT start, end FROM airings WHERE recording = ?1 AND start < ?3 AND end > ?2 "
               "ORDER BY start") {
  if (!places_.Prepared()) {
    Note(places_.PrepareCode());
  } else if (!airings_.Prepared()) {
    Note(airings_.PrepareCode());
  }
}

ArchiveReader::~ArchiveReader() {
  sqlite3_blob_close(blob_);
}

void ArchiveReader::Note(int code) {
  if (failure_.empty()) {
    failure_ = file_.Failure(code);
  }
}

void ArchiveReader::Places(std::uint32_t word, std::size_t most, std::vector<WordPlace>& into) {
  if (!places_.Prepared()) {
    return;
  }
  places_.Bind(1, static_cast<std::int64_t>(word)).Bind(2, static_cast<std::int64_t>(most + 1));
  int code = SQLITE_ROW;
  while ((code = places_.Step()) == SQLITE_ROW) {
    into.push_back({places_.Integer(0), static_cast<std::uint32_t>(places_.Integer(1))});
  }
  if (code != SQLITE_DONE) {
    Note(code);
  }
  places_.Reset();
}

std::vector<std::uint32_t> ArchiveReader::Words(RecordingKey recording, std::size_t first,
                                                std::size_t count) {
  const int code = blob_ == nullptr ? sqlite3_blob_open(file_.Handle(), "main", "fingerprints",
                                                        "words", recording, 0, &blob_)
                                    : sqlite3_blob_reopen(blob_, recording);
  if (code != SQLITE_OK) {
    sqlite3_blob_close(blob_);
    blob_ = nullptr;
    Note(code);
    return {};
  }
  const auto bytes = static_cast<std::size_t>(sqlite3_blob_bytes(blob_));
  const std::size_t from = std::min(bytes, first * 4);
  const std::size_t to = std::min(bytes, (first + count) * 4);
  std::vector<std::uint8_t> read(to - from);
  if (!read.empty() && sqlite3_blob_read(blob_, read.data(), static_cast<int>(read.size()),
                                         static_cast<int>(from)) != SQLITE_OK) {
    Note(SQLITE_IOERR);
    return {};
  }
  return WordsStored(read);
}

std::vector<KnownStretch> ArchiveReader::AiringsNear(RecordingKey recording, double from,
                                                     double to) {
  std::vector<KnownStretch> found;
  if (!airings_.Prepared()) {
    return found;
  }
  airings_.Bind(1, recording).Bind(2, from).Bind(3, to);
  int code = SQLITE_ROW;
  while ((code = airings_.Step()) == SQLITE_ROW) {
    found.push_back({airings_.Real(0), airings_.Real(1)});
  }
  if (code != SQLITE_DONE) {
    Note(code);
  }
  airings_.Reset();
  return found;
}

}  // namespace tessaly::archive
