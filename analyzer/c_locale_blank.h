// SPDX-License-Identifier: MIT
// White space as the C locale's isspace sees it, whatever the process locale.
#pragma once

namespace tessaly {

constexpr bool IsCLocaleBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace tessaly
