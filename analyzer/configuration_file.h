// SPDX-License-Identifier: MIT
// The optional mode-11 configuration file "Pentrio.cfg" next to the module
// that holds the analyzer.
//
// One record per line, fields separated by commas (runs of commas count as
// one), the first field a numeric key:
//   1001,count                 number of profile lines the file declares
//   1002,id,a,b,c              a profile row {id, a, b, c}, in file order
//   1003,n ... 1007,n          score weights A and B, length limits 15, 16, override
// Numbers convert the way atoi and atof do in the C locale: leading blanks
// skipped, the longest numeric prefix taken, 0 when there is none
// (analyzer/integer_field.h, analyzer/real_field.h). Only a regular file is
// read, with bounded memory however long its lines (configuration_reader.h).
#pragma once

#include <istream>
#include <string_view>
#include <vector>

#include "analyzer/analyzer_settings.h"
#include "platform/platform.h"
#include "records/profile_entry.h"

namespace tessaly {

inline constexpr std::string_view kConfigurationFileName = "Pentrio.cfg";

// Empties `profiles`, then reads the file next to `module` into it; a name
// that is not a regular file counts as missing. Settings
// lines are applied to `values` as they are read, accepted file or not.
// Returns true when the file was read and its profile lines number exactly
// what its 1001 line declares, and at least one.
bool ReadConfigurationFile(const platform::Platform& platform, platform::ModuleHandle module,
                           std::vector<ProfileEntry>& profiles, ConfigurationValues& values);

// The same rules on an already opened stream.
bool ReadConfiguration(std::istream& in, std::vector<ProfileEntry>& profiles,
                       ConfigurationValues& values);

// atoi- and atof-style conversions of one field (no errors, 0 without a
// number; integers beyond 32 bits saturate).
std::int32_t ConvertInteger(std::string_view field);
double ConvertReal(std::string_view field);

}  // namespace tessaly
