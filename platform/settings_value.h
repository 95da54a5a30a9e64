// SPDX-License-Identifier: MIT
// One value of the settings store: a 32-bit number or a string, with its
// name, and the limits the store keeps to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace tessaly::platform {

using SettingValue = std::variant<std::uint32_t, std::string>;

struct NamedSetting {
  std::string name;
  SettingValue value;
};

// The registry's own limit on value names, in characters.
inline constexpr std::size_t kMaxValueNameLength = 16383;
// The registry's limit on a value in its standard format, 1 MB, in bytes.
inline constexpr std::size_t kMaxStringValueLength = std::size_t{1} << 20;

}  // namespace tessaly::platform
