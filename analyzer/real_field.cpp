// SPDX-License-Identifier: MIT
#include "analyzer/real_field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "analyzer/c_locale_blank.h"

namespace tessaly {
namespace {

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsNanCharacter(char c) {
  return IsDecimalDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z') || c == '_';
}

constexpr std::string_view kInfinity = "infinity";
constexpr std::string_view kNan = "nan";

}  // namespace

bool RealField::IsDigit(char c) const {
  return hex_ ? HexDigitValue(c) >= 0 : IsDecimalDigit(c);
}

int RealField::DigitValue(char c) const {
  return hex_ ? HexDigitValue(c) : c - '0';
}

void RealField::AddDigit(int digit) {
  anyDigit_ = true;
  if (!significant_) {
    if (digit == 0) {
      // Zeros before the first significant digit only move the point.
      if (afterPoint_) --pointPosition_;
      return;
    }
    significant_ = true;
  }
  if (!afterPoint_ && pointPosition_ < kExponentCeiling) ++pointPosition_;
  if (keptCount_ < DigitCapacity()) {
    kept_[keptCount_++] = "0123456789abcdef"[digit];
  } else if (digit != 0) {
    sticky_ = true;
  }
}

void RealField::Add(char c) {
  switch (stage_) {
    case Stage::kBlanks:
      if (IsCLocaleBlank(c)) return;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        stage_ = Stage::kSigned;
        return;
      }
      [[fallthrough]];
    case Stage::kSigned:
      if (c == '0') {
        AddDigit(0);
        stage_ = Stage::kLeadingZero;
      } else if (IsDecimalDigit(c)) {
        AddDigit(c - '0');
        stage_ = Stage::kMantissa;
      } else if (c == '.') {
        stage_ = Stage::kPointFirst;
      } else if (Lower(c) == 'i' || Lower(c) == 'n') {
        word_ = Lower(c) == 'i' ? kInfinity : kNan;
        wordMatched_ = 1;
        stage_ = Stage::kWord;
      } else {
        stage_ = Stage::kDone;
      }
      return;
    case Stage::kPointFirst:
      if (IsDecimalDigit(c)) {
        afterPoint_ = true;
        AddDigit(c - '0');
        stage_ = Stage::kMantissa;
      } else {
        stage_ = Stage::kDone;
      }
      return;
    case Stage::kLeadingZero:
      if (c == 'x' || c == 'X') {
        stage_ = Stage::kHexPrefix;
        return;
      }
      stage_ = Stage::kMantissa;
      Add(c);
      return;
    case Stage::kHexPrefix:
      if (HexDigitValue(c) >= 0) {
        hex_ = true;
        AddDigit(HexDigitValue(c));
        stage_ = Stage::kMantissa;
      } else {
        // "0x" without a digit: the number is the "0" before it.
        stage_ = c == '.' ? Stage::kHexPrefixPoint : Stage::kDone;
      }
      return;
    case Stage::kHexPrefixPoint:
      if (HexDigitValue(c) >= 0) {
        hex_ = true;
        afterPoint_ = true;
        AddDigit(HexDigitValue(c));
        stage_ = Stage::kMantissa;
      } else {
        stage_ = Stage::kDone;
      }
      return;
    case Stage::kMantissa:
      if (IsDigit(c)) {
        AddDigit(DigitValue(c));
      } else if (c == '.' && !afterPoint_) {
        afterPoint_ = true;
      } else if (hex_ ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E')) {
        stage_ = Stage::kExponentMark;
      } else {
        stage_ = Stage::kDone;
      }
      return;
    case Stage::kExponentMark:
      if (c == '+' || c == '-') {
        exponentNegative_ = c == '-';
        stage_ = Stage::kExponentSign;
        return;
      }
      [[fallthrough]];
    case Stage::kExponentSign:
      if (!IsDecimalDigit(c)) {
        stage_ = Stage::kDone;  // the exponent never started: the mantissa alone counts
        return;
      }
      exponentApplies_ = true;
      stage_ = Stage::kExponentDigits;
      [[fallthrough]];
    case Stage::kExponentDigits:
      if (IsDecimalDigit(c)) {
        exponent_ = std::min(kExponentCeiling, exponent_ * 10 + (c - '0'));
      } else {
        stage_ = Stage::kDone;
      }
      return;
    case Stage::kWord:
      if (wordMatched_ < word_.size() && Lower(c) == word_[wordMatched_]) {
        ++wordMatched_;
        if (wordMatched_ == word_.size() && word_ == kInfinity) stage_ = Stage::kDone;
      } else if (word_ == kNan && wordMatched_ == kNan.size() && c == '(') {
        stage_ = Stage::kNanCharacters;
      } else {
        stage_ = Stage::kDone;
      }
      return;
    case Stage::kNanCharacters:
      if (!IsNanCharacter(c)) stage_ = Stage::kDone;
      return;
    case Stage::kDone:
      return;
  }
}

double RealField::Value() const {
  const double sign = negative_ ? -1.0 : 1.0;
  if (!word_.empty()) {
    // "in" or "na" alone are no number; "inf" and "nan" are.
    if (wordMatched_ < 3) return 0.0;
    return std::copysign(word_ == kInfinity ? std::numeric_limits<double>::infinity()
                                            : std::numeric_limits<double>::quiet_NaN(),
                         sign);
  }
  if (!anyDigit_) return 0.0;  // no conversion at all: a positive zero
  if (!significant_) return std::copysign(0.0, sign);

  // 0.DIGITS × base^pointPosition, times 10^exponent or 2^exponent.
  std::int64_t exponent = exponentApplies_ ? (exponentNegative_ ? -exponent_ : exponent_) : 0;
  exponent += hex_ ? 4 * pointPosition_ : pointPosition_;
  exponent = std::clamp<std::int64_t>(exponent, -4 * kExponentCeiling, 4 * kExponentCeiling);

  std::string text = "0.";
  text.append(kept_.data(), keptCount_);
  if (sticky_) text.push_back('1');  // below every kept digit: only says "more than this"
  text.push_back(hex_ ? 'p' : 'e');
  text += std::to_string(exponent);

  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value,
                      hex_ ? std::chars_format::hex : std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // 0.D... with a leading non-zero digit lies below base^exponent and at
    // least base^(exponent - 1): a positive exponent overflows, any other underflows.
    value = exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc() || end != text.data() + text.size()) {
    value = 0.0;  // cannot happen for the text built above
  }
  return std::copysign(value, sign);
}

}  // namespace tessaly
