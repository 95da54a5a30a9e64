// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/analyzer_parameters.h"

#include <charconv>
#include <string>

namespace tessaly::cut {

std::optional<std::int32_t> AnalyzerParameterId(std::string_view name) {
  for (const AnalyzerParameterRow& row : kAnalyzerParameters) {
    if (row.name == name) {
      return row.id;
    }
  }
  // Ids are accepted as before, including ones the analyzer ignores.
  std::string_view digits = name;
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') {
    digits.remove_prefix(1);
  }
  std::int32_t id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return id;
}

std::string AnalyzerParameterLabel(std::int32_t id) {
  for (const AnalyzerParameterRow& row : kAnalyzerParameters) {
    if (row.id == id) {
      return std::string(row.name) + " (" + std::to_string(id) + ")";
    }
  }
  return std::to_string(id);
}

}  // namespace tessaly::cut
