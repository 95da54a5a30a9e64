// SPDX-License-Identifier: MIT
// The result formats by name and by the suffix of their files.
#include <array>

#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {
namespace {

struct FormatEntry {
  std::string_view name;
  std::string_view suffix;
  OutputFormat format;
};

constexpr std::array<FormatEntry, 7> kFormats = {{
    {"json", ".json", OutputFormat::kJson},
    {"edl", ".edl", OutputFormat::kEdl},
    {"ffmetadata", ".ffmetadata", OutputFormat::kFfmetadata},
    {"csv", ".csv", OutputFormat::kCsv},
    {"txt", ".txt", OutputFormat::kFrameList},
    {"marks", ".marks", OutputFormat::kVdrMarks},
    {"svg", ".svg", OutputFormat::kSvg},
}};

}  // namespace

std::string_view FormatSuffix(OutputFormat format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) {
      return entry.suffix;
    }
  }
  return {};
}

std::string_view FormatName(OutputFormat format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) {
      return entry.name;
    }
  }
  return {};
}

std::optional<OutputFormat> FormatNamed(std::string_view name) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.name == name) {
      return entry.format;
    }
  }
  return std::nullopt;
}

std::string FormatNamesInWords() {
  std::string words;
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    if (i > 0) {
      words += i + 1 == kFormats.size() ? " or " : ", ";
    }
    words += kFormats[i].name;
  }
  return words;
}

}  // namespace tessaly::cut
