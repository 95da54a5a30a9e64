// SPDX-License-Identifier: MIT
// Reads a real number the way atof reads it in the C locale, one character
// at a time and whatever the process locale: leading white space, an
// optional sign, then the longest prefix that is
//   - a decimal number: digits with an optional point, then optionally
//     e or E, an optional sign and digits;
//   - a hexadecimal number: 0x or 0X, hexadecimal digits with an optional
//     point, then optionally p or P, an optional sign and decimal digits
//     (a power of two);
//   - inf, infinity or nan, in any case, nan optionally followed by
//     "(letters, digits, underscores)".
// A field without such a prefix reads as 0. Results are rounded to nearest
// like atof's, overflow gives infinity and underflow 0. A NaN keeps its sign
// but no payload.
//
// Memory stays bounded however long the field is: of the digits only the
// first significant ones are kept (more than any rounding decision needs),
// and whether any non-zero digit followed them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tessaly {

class RealField {
 public:
  void Add(char c);
  void Add(std::string_view text) {
    for (const char c : text) Add(c);
  }
  double Value() const;

 private:
  enum class Stage : std::uint8_t {
    kBlanks,          // before the number
    kSigned,          // after the sign, nothing of the number yet
    kPointFirst,      // a point before any digit: a digit must follow
    kLeadingZero,     // "0": a hexadecimal prefix may follow
    kHexPrefix,       // "0x": a hexadecimal digit or a point must follow
    kHexPrefixPoint,  // "0x.": a hexadecimal digit must follow
    kMantissa,
    kExponentMark,  // e or p seen: a sign or a digit must follow
    kExponentSign,  // a digit must follow
    kExponentDigits,
    kWord,           // inf, infinity or nan under way
    kNanCharacters,  // inside "nan(...)"
    kDone,           // the number ended; the rest of the field is ignored
  };

  // Decimal: 768 digits settle any rounding of a double; hexadecimal: 16
  // digits hold 64 bits. A few more of each keep clear of the edge.
  static constexpr std::size_t kKeptDigits = 800;
  static constexpr std::size_t kKeptHexDigits = 24;
  // Exponents beyond this are infinity or 0 for any kept digits.
  static constexpr std::int64_t kExponentCeiling = 1'000'000'000;

  void AddDigit(int digit);
  bool IsDigit(char c) const;
  int DigitValue(char c) const;
  std::size_t DigitCapacity() const { return hex_ ? kKeptHexDigits : kKeptDigits; }

  Stage stage_ = Stage::kBlanks;
  bool negative_ = false;
  bool hex_ = false;
  bool anyDigit_ = false;  // a digit of the mantissa was seen
  bool afterPoint_ = false;
  bool significant_ = false;  // the first non-zero digit was seen
  bool sticky_ = false;       // a non-zero digit was dropped
  std::size_t keptCount_ = 0;
  std::array<char, kKeptDigits> kept_{};
  // value = 0.kept × base^pointPosition (base 10, or 16 for hexadecimal)
  std::int64_t pointPosition_ = 0;
  bool exponentNegative_ = false;
  std::int64_t exponent_ = 0;
  bool exponentApplies_ = false;
  std::string_view word_;  // "infinity" or "nan" while a word is under way
  std::size_t wordMatched_ = 0;
};

}  // namespace tessaly
