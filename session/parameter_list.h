// SPDX-License-Identifier: MIT
// A list of analyzer parameter settings written as text, "1=15,7=4": pairs of
// whole numbers ID=VALUE separated by commas, applied in the order written.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaly {

struct ParameterSetting {
  std::int32_t id = 0;
  std::int32_t value = 0;

  friend bool operator==(const ParameterSetting&, const ParameterSetting&) = default;
};

// Empty text is an empty list. Spaces around the numbers are allowed; anything
// else that is not a 32-bit whole number, or a pair without '=', makes the
// whole list invalid (empty optional), so nothing of a mistyped list applies.
std::optional<std::vector<ParameterSetting>> ParseParameterList(std::string_view text);

}  // namespace tessaly
