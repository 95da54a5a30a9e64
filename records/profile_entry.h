// SPDX-License-Identifier: MIT
// One detection profile: a silence test of a given leniency.
#pragma once

#include <cstdint>

namespace tessaly {

struct ProfileEntry {
  std::int32_t id = 0;
  double minSteadyFraction = 0.0;  // mode 10: share of steady frames a quiet block needs
  double steadyTolerance = 0.0;    // mode 10: distance from the block mean that is still steady
  double levelCeiling = 0.0;       // both modes: the levels must stay strictly below this

  friend bool operator==(const ProfileEntry&, const ProfileEntry&) = default;
};

}  // namespace tessaly
