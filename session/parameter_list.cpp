// SPDX-License-Identifier: MIT
#include "session/parameter_list.h"

#include <charconv>

namespace tessaly {

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::optional<std::int32_t> WholeNumber(std::string_view text) {
  text = Trimmed(text);
  // from_chars takes no '+'; a leading one is still a plain number to a reader.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

std::optional<std::vector<ParameterSetting>> ParseParameterList(std::string_view text) {
  std::vector<ParameterSetting> settings;
  if (Trimmed(text).empty()) return settings;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view pair = text.substr(0, comma);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const auto id = WholeNumber(pair.substr(0, equals));
    const auto value = WholeNumber(pair.substr(equals + 1));
    if (!id || !value) return std::nullopt;
    settings.push_back({*id, *value});
    if (comma == std::string_view::npos) return settings;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace tessaly
