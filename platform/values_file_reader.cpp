// SPDX-License-Identifier: MIT
#include "platform/values_file_reader.h"

#include <charconv>
#include <utility>

namespace tessaly::platform {
namespace {

// Name, '=', a string of the longest length with every character escaped,
// its two quotes and a carriage return.
constexpr std::size_t kLongestLine = kMaxValueNameLength + 1 + 2 * kMaxStringValueLength + 2 + 1;

}  // namespace

std::optional<SettingValue> ParseSettingValue(std::string_view text) {
  constexpr std::string_view kDword = "dword:";
  if (text.substr(0, kDword.size()) == kDword) {
    const auto digits = text.substr(kDword.size());
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
      return std::nullopt;
    }
    return value;
  }
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      if (i + 2 >= text.size()) return std::nullopt;
      c = text[++i];
      if (c != '\\' && c != '"') return std::nullopt;
    } else if (c == '"') {
      return std::nullopt;
    }
    value.push_back(c);
  }
  return value;
}

ValuesFileReader::ValuesFileReader(OnSetting onSetting) : onSetting_(std::move(onSetting)) {}

void ValuesFileReader::Feed(std::string_view text) {
  while (!text.empty() && !stopped_) {
    const auto lineFeed = text.find('\n');
    const auto piece = text.substr(0, lineFeed);
    if (!overlong_) {
      if (line_.size() + piece.size() > kLongestLine) {
        overlong_ = true;  // no value fills it: skip the rest of the line
        line_.clear();
        line_.shrink_to_fit();
      } else {
        line_.append(piece);
      }
    }
    if (lineFeed == std::string_view::npos) return;
    EndLine();
    text.remove_prefix(lineFeed + 1);
  }
}

void ValuesFileReader::Finish() {
  if (!stopped_ && (overlong_ || !line_.empty())) EndLine();
}

void ValuesFileReader::EndLine() {
  const bool skip = overlong_;
  overlong_ = false;
  std::string line = std::move(line_);
  line_.clear();
  if (skip) return;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const auto equals = line.find('=');
  if (equals == std::string::npos || equals == 0 || equals > kMaxValueNameLength) return;
  auto value = ParseSettingValue(std::string_view(line).substr(equals + 1));
  if (!value) return;
  if (const auto* text = std::get_if<std::string>(&*value);
      text != nullptr && text->size() > kMaxStringValueLength) {
    return;
  }
  if (!onSetting_(NamedSetting{line.substr(0, equals), std::move(*value)})) stopped_ = true;
}

}  // namespace tessaly::platform
