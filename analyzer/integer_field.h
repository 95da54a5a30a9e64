// SPDX-License-Identifier: MIT
// Reads an integer the way atoi reads it, one character at a time: leading
// white space, an optional sign, then decimal digits; 0 without any. Values
// beyond 32 bits saturate. Memory stays the same however long the field is.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessaly {

class IntegerField {
 public:
  void Add(char c);
  void Add(std::string_view text) {
    for (const char c : text) Add(c);
  }
  std::int32_t Value() const;

 private:
  enum class Stage : std::uint8_t { kBlanks, kDigits, kDone };

  Stage stage_ = Stage::kBlanks;
  bool negative_ = false;
  std::int64_t magnitude_ = 0;  // saturates just past the 32-bit range
};

}  // namespace tessaly
