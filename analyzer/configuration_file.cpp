#include "analyzer/configuration_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

namespace tessaly {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// strtok-style: separators are ',' and '\n'; empty fields do not count.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t position = 0;
  while (position < line.size()) {
    const auto start = line.find_first_not_of(",\n", position);
    if (start == std::string_view::npos) break;
    const auto end = line.find_first_of(",\n", start);
    fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    position = end + 1;
  }
  return fields;
}

// How many fields follow the key; 0 for keys without an effect.
std::size_t FieldsOfKey(std::int32_t key) {
  switch (key) {
    case 1002:
      return 4;
    case 1001:
    case 1003:
    case 1004:
    case 1005:
    case 1006:
    case 1007:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

std::int32_t ConvertInteger(std::string_view field) {
  field = SkipBlanks(field);
  bool negative = false;
  if (!field.empty() && (field.front() == '+' || field.front() == '-')) {
    negative = field.front() == '-';
    field.remove_prefix(1);
  }
  std::int64_t magnitude = 0;
  constexpr std::int64_t kCeiling = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (const char c : field) {
    if (c < '0' || c > '9') break;
    magnitude = std::min(kCeiling, magnitude * 10 + (c - '0'));
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

double ConvertReal(std::string_view field) {
  field = SkipBlanks(field);
  bool negative = false;
  if (!field.empty() && (field.front() == '+' || field.front() == '-')) {
    negative = field.front() == '-';
    field.remove_prefix(1);
  }
  // Locale-independent: a configuration file means the same on every system.
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(field.data(), field.data() + field.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone where atof overflows to infinity or
    // underflows to zero; a negative exponent tells which.
    const auto exponent =
        field.substr(0, static_cast<std::size_t>(end - field.data())).find_first_of("eE");
    const bool underflow = exponent != std::string_view::npos && exponent + 1 < field.size() &&
                           field[exponent + 1] == '-';
    value = underflow ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc()) {
    value = 0.0;
  }
  (void)end;
  return negative ? -value : value;
}

bool ReadConfiguration(std::istream& in, std::vector<ProfileEntry>& profiles,
                       ConfigurationValues& values) {
  std::int32_t declaredCount = 0;
  std::int32_t readCount = 0;
  std::string line;
  while (std::getline(in, line)) {
    // Text mode drops the carriage return of a CR LF line end.
    if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
    // Like any C string, a line ends at its first NUL byte.
    const std::string_view text(line.c_str());
    const auto fields = SplitFields(text);
    if (fields.empty()) continue;
    const std::int32_t key = ConvertInteger(fields[0]);
    const std::size_t needed = FieldsOfKey(key);
    if (needed == 0 || fields.size() < needed + 1) continue;
    switch (key) {
      case 1001:
        declaredCount = ConvertInteger(fields[1]);
        break;
      case 1002:
        profiles.push_back({ConvertInteger(fields[1]), ConvertReal(fields[2]),
                            ConvertReal(fields[3]), ConvertReal(fields[4])});
        ++readCount;
        break;
      case 1003:
        values.scoreWeightA = ConvertInteger(fields[1]);
        break;
      case 1004:
        values.scoreWeightB = ConvertInteger(fields[1]);
        break;
      case 1005:
        values.lengthLimit15 = ConvertInteger(fields[1]);
        break;
      case 1006:
        values.lengthLimit16 = ConvertInteger(fields[1]);
        break;
      case 1007:
        values.lengthLimitOverride = ConvertInteger(fields[1]);
        break;
    }
  }
  return readCount == declaredCount && readCount >= 1;
}

bool ReadConfigurationFile(const platform::Platform& platform, platform::ModuleHandle module,
                           std::vector<ProfileEntry>& profiles, ConfigurationValues& values) {
  profiles.clear();
  const auto directory = platform.ComponentDirectory(module);
  if (!directory) return false;
  std::ifstream in(*directory + std::string(kConfigurationFileName), std::ios::binary);
  if (!in) return false;
  return ReadConfiguration(in, profiles, values);
}

}  // namespace tessaly
