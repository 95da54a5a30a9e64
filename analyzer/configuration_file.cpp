// SPDX-License-Identifier: MIT
#include "analyzer/configuration_file.h"

#include <string>

#include "analyzer/configuration_reader.h"
#include "analyzer/integer_field.h"
#include "analyzer/real_field.h"
#include "platform/regular_file.h"

namespace tessaly {

std::int32_t ConvertInteger(std::string_view field) {
  IntegerField integer;
  integer.Add(field);
  return integer.Value();
}

double ConvertReal(std::string_view field) {
  RealField real;
  real.Add(field);
  return real.Value();
}

bool ReadConfiguration(std::istream& in, std::vector<ProfileEntry>& profiles,
                       ConfigurationValues& values) {
  ConfigurationReader reader(profiles, values);
  char buffer[16384];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    reader.Feed(std::string_view(buffer, static_cast<std::size_t>(in.gcount())));
  }
  return reader.Finish();
}

bool ReadConfigurationFile(const platform::Platform& platform, platform::ModuleHandle module,
                           std::vector<ProfileEntry>& profiles, ConfigurationValues& values) {
  profiles.clear();
  const auto directory = platform.ComponentDirectory(module);
  if (!directory) return false;
  // Only a regular file: a FIFO or a device under the name would block the
  // mode switch, or never end.
  ConfigurationReader reader(profiles, values);
  const bool opened =
      platform::ReadRegularFile(*directory + std::string(kConfigurationFileName),
                                [&reader](std::string_view text) { reader.Feed(text); });
  if (!opened) return false;
  return reader.Finish();
}

}  // namespace tessaly
