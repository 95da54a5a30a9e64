// SPDX-License-Identifier: MIT
#include "tools/formats/fixed_decimal.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tessaly::cut {

std::string FormatFixed(double value, int decimals) {
  std::array<char, 400> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                    std::chars_format::fixed, decimals);
  std::string formatted(text.data(), result.ptr);
  // A small negative value rounds to "-0.00"; a time of zero has no sign.
  if (formatted.starts_with('-') && formatted.find_first_not_of("-0.") == std::string::npos) {
    formatted.erase(0, 1);
  }
  return formatted;
}

}  // namespace tessaly::cut
