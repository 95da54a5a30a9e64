// SPDX-License-Identifier: MIT
#include "analyzer/integer_field.h"

#include <algorithm>
#include <limits>

#include "analyzer/c_locale_blank.h"

namespace tessaly {
namespace {

constexpr std::int64_t kCeiling = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;

}  // namespace

void IntegerField::Add(char c) {
  switch (stage_) {
    case Stage::kBlanks:
      if (IsCLocaleBlank(c)) return;
      stage_ = Stage::kDigits;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        return;
      }
      [[fallthrough]];
    case Stage::kDigits:
      if (c >= '0' && c <= '9') {
        magnitude_ = std::min(kCeiling, magnitude_ * 10 + (c - '0'));
      } else {
        stage_ = Stage::kDone;
      }
      return;
    case Stage::kDone:
      return;
  }
}

std::int32_t IntegerField::Value() const {
  const std::int64_t value = negative_ ? -magnitude_ : magnitude_;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace tessaly
