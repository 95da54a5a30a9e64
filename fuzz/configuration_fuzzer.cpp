// SPDX-License-Identifier: MIT
// The configuration-file reader on arbitrary text fed in arbitrary pieces,
// against a plain reading of the same text: whole lines, strtok fields,
// strtoll and strtod of the C library (the C locale). Both must agree to the
// last bit of every real.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "analyzer/configuration_reader.h"
#include "fuzz/fuzz_checks.h"

namespace {

using tessaly::ConfigurationValues;
using tessaly::ProfileEntry;

struct Reading {
  bool accepted = false;
  std::vector<ProfileEntry> profiles;
  ConfigurationValues values;
};

std::int32_t ReferenceInteger(const std::string& field) {
  const long long value = std::strtoll(field.c_str(), nullptr, 10);
  return static_cast<std::int32_t>(std::clamp<long long>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

Reading ReadPlainly(const std::string& text) {
  Reading reading;
  std::int32_t declared = 0;
  std::int32_t read = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto lineFeed = text.find('\n', start);
    std::string line =
        text.substr(start, lineFeed == std::string::npos ? std::string::npos : lineFeed - start);
    start = lineFeed == std::string::npos ? text.size() : lineFeed + 1;
    if (lineFeed != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    line = std::string(line.c_str());  // a NUL ends the line's text
    std::vector<std::string> fields;
    for (char* token = std::strtok(line.data(), ",\n"); token != nullptr;
         token = std::strtok(nullptr, ",\n")) {
      fields.emplace_back(token);
    }
    if (fields.empty()) continue;
    const std::int32_t key = ReferenceInteger(fields[0]);
    const std::size_t needed = key == 1002                                     ? 4
                               : (key == 1001 || (key >= 1003 && key <= 1007)) ? 1
                                                                               : 0;
    if (needed == 0 || fields.size() < needed + 1) continue;
    const std::int32_t n = ReferenceInteger(fields[1]);
    switch (key) {
      case 1001:
        declared = n;
        break;
      case 1002:
        reading.profiles.push_back({n, std::strtod(fields[2].c_str(), nullptr),
                                    std::strtod(fields[3].c_str(), nullptr),
                                    std::strtod(fields[4].c_str(), nullptr)});
        ++read;
        break;
      case 1003:
        reading.values.scoreWeightA = n;
        break;
      case 1004:
        reading.values.scoreWeightB = n;
        break;
      case 1005:
        reading.values.lengthLimit15 = n;
        break;
      case 1006:
        reading.values.lengthLimit16 = n;
        break;
      case 1007:
        reading.values.lengthLimitOverride = n;
        break;
    }
  }
  reading.accepted = read == declared && read >= 1;
  return reading;
}

// Bit for bit; NaNs alike when their signs are (atof's payloads are not kept).
bool SameReal(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  }
  return tessaly::fuzz::SameBits(a, b);
}

bool Same(const Reading& a, const Reading& b) {
  if (a.accepted != b.accepted || a.profiles.size() != b.profiles.size()) return false;
  for (std::size_t i = 0; i < a.profiles.size(); ++i) {
    const ProfileEntry& x = a.profiles[i];
    const ProfileEntry& y = b.profiles[i];
    if (x.id != y.id || !SameReal(x.minSteadyFraction, y.minSteadyFraction) ||
        !SameReal(x.steadyTolerance, y.steadyTolerance) ||
        !SameReal(x.levelCeiling, y.levelCeiling)) {
      return false;
    }
  }
  return a.values.scoreWeightA == b.values.scoreWeightA &&
         a.values.scoreWeightB == b.values.scoreWeightB &&
         a.values.lengthLimit15 == b.values.lengthLimit15 &&
         a.values.lengthLimit16 == b.values.lengthLimit16 &&
         a.values.lengthLimitOverride == b.values.lengthLimitOverride;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto piece = input.ConsumeIntegralInRange<std::size_t>(1, 64);
  const std::string text = input.ConsumeRemainingBytesAsString();

  Reading streamed;
  tessaly::ConfigurationReader reader(streamed.profiles, streamed.values);
  for (std::size_t at = 0; at < text.size(); at += piece) {
    reader.Feed(std::string_view(text).substr(at, piece));
  }
  streamed.accepted = reader.Finish();

  tessaly::fuzz::Require(Same(streamed, ReadPlainly(text)),
                         "the streamed reading differs from the plain one");
  return 0;
}
