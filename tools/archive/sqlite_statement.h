// SPDX-License-Identifier: MIT
// One prepared SQLite statement: values are bound, never spliced into the
// text, so nothing read from a recording or a command line steers the SQL.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tessaly::archive {

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;

  bool Prepared() const { return statement_ != nullptr; }
  // SQLite's result code of preparing, for the error message.
  int PrepareCode() const { return prepareCode_; }

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, double value);
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::span<const std::uint32_t> words);
  Statement& BindNull(int index);

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  void Reset();

  std::int64_t Integer(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  int prepareCode_ = 0;
};

// Words as they are stored: 32 bits each, little-endian, whatever the machine.
std::vector<std::uint8_t> StoredWords(std::span<const std::uint32_t> words);
std::vector<std::uint32_t> WordsStored(std::span<const std::uint8_t> bytes);

}  // namespace tessaly::archive
