// SPDX-License-Identifier: MIT
// The built-in detection profile tables: silence tests of increasing leniency,
// tried in table order by the finish passes.
#pragma once

#include <vector>

#include "records/profile_entry.h"

namespace tessaly {

// Mode 10: nine rows, ids 0 to 8, level ceilings 20 to 1600.
std::vector<ProfileEntry> BuiltInMode10Profiles();

// Mode 11 when no configuration file is accepted: five rows, ceilings 1 to 5.
std::vector<ProfileEntry> BuiltInMode11Profiles();

}  // namespace tessaly
