// SPDX-License-Identifier: MIT
#include "tools/output/ledger_format.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <vector>

namespace tessaly::cut {
namespace {

constexpr const char* kVersionPrefix = "tessaly-cut sidecar ledger ";
constexpr const char* kUnknownRecording = "-";
constexpr const char* kUnknownStamp = "-";
constexpr const char* kSecondFormatLine = "tessaly-cut sidecar ledger 2";

bool KeptAsIs(unsigned char byte) {
  return byte > ' ' && byte < 0x7f && byte != '\\';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::vector<std::string> SplitAtSpaces(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = line.find(' ', start);
    fields.push_back(line.substr(start, space - start));
    if (space == std::string::npos) {
      return fields;
    }
    start = space + 1;
  }
}

bool ParseNumbers(const std::string& digest, const std::string& size, LedgerEntry& entry) {
  const auto isHex = [](const std::string& text) {
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  const auto isDecimal = [](const std::string& text) {
    return !text.empty() && text.size() <= 19 &&
           text.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!isHex(digest) || !isDecimal(size)) {
    return false;
  }
  const auto digestEnd = digest.data() + digest.size();
  const auto sizeEnd = size.data() + size.size();
  return std::from_chars(digest.data(), digestEnd, entry.digest, 16).ptr == digestEnd &&
         std::from_chars(size.data(), sizeEnd, entry.size).ptr == sizeEnd;
}

// A line of the second format (`stamped` false) or the third.
std::optional<std::pair<std::string, LedgerEntry>> ParseLine(const std::string& line,
                                                             bool stamped) {
  const std::vector<std::string> fields = SplitAtSpaces(line);
  LedgerEntry entry;
  if (fields.size() != (stamped ? 5u : 4u) || !ParseNumbers(fields[0], fields[1], entry)) {
    return std::nullopt;
  }
  if (stamped && fields[4] != kUnknownStamp) {
    entry.stamp = ParseStamp(fields[4]);
    if (!entry.stamp) {
      return std::nullopt;
    }
  }
  const auto sidecar = UnescapeLedgerName(fields[2]);
  if (!sidecar || sidecar->empty()) {
    return std::nullopt;
  }
  if (fields[3] != kUnknownRecording) {
    entry.recording = UnescapeLedgerName(fields[3]);
    if (!entry.recording || entry.recording->empty()) {
      return std::nullopt;
    }
  }
  return std::pair{*sidecar, entry};
}

// "DIGEST SIZE NAME", the name being the rest of the line.
std::optional<std::pair<std::string, LedgerEntry>> ParseFirstFormatLine(const std::string& line) {
  LedgerEntry entry;
  int consumed = 0;
  if (std::sscanf(line.c_str(), "%16" SCNx64 " %" SCNu64 " %n", &entry.digest, &entry.size,
                  &consumed) == 2 &&
      consumed > 0 && static_cast<std::size_t>(consumed) < line.size()) {
    return std::pair{line.substr(static_cast<std::size_t>(consumed)), entry};
  }
  return std::nullopt;
}

}  // namespace

std::string EscapeLedgerName(const std::string& name) {
  if (name == kUnknownRecording) {
    return "\\x2d";
  }
  std::string escaped;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (KeptAsIs(byte)) {
      escaped += c;
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      escaped += code;
    }
  }
  return escaped;
}

std::optional<std::string> UnescapeLedgerName(const std::string& field) {
  std::string name;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte != '\\') {
      if (!KeptAsIs(byte)) {
        return std::nullopt;
      }
      name += field[i];
      continue;
    }
    if (i + 3 >= field.size()) {
      return std::nullopt;
    }
    const int high = HexValue(field[i + 2]);
    const int low = HexValue(field[i + 3]);
    if (field[i + 1] != 'x' || high < 0 || low < 0) {
      return std::nullopt;
    }
    name += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return name;
}

std::optional<LedgerEntries> ParseLedger(const std::string& text) {
  LedgerEntries entries;
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line)) {
    return entries;
  }
  if (line.starts_with(kVersionPrefix)) {
    const bool stamped = line == kLedgerVersionLine;
    if (!stamped && line != kSecondFormatLine) {
      return std::nullopt;
    }
    while (std::getline(lines, line)) {
      if (auto entry = ParseLine(line, stamped)) {
        entries[entry->first] = entry->second;
      }
    }
    return entries;
  }
  do {
    if (auto entry = ParseFirstFormatLine(line)) {
      entries[entry->first] = entry->second;
    }
  } while (std::getline(lines, line));
  return entries;
}

std::string FormatLedger(const LedgerEntries& entries) {
  std::string text = std::string(kLedgerVersionLine) + '\n';
  for (const auto& [name, entry] : entries) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%016" PRIx64 " %" PRIu64 " ", entry.digest, entry.size);
    text += numbers + EscapeLedgerName(name) + ' ' +
            (entry.recording ? EscapeLedgerName(*entry.recording) : kUnknownRecording) + ' ' +
            (entry.stamp ? FormatStamp(*entry.stamp) : kUnknownStamp) + '\n';
  }
  return text;
}

}  // namespace tessaly::cut
