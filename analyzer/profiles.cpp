// SPDX-License-Identifier: MIT
#include "analyzer/profiles.h"

namespace tessaly {

std::vector<ProfileEntry> BuiltInMode10Profiles() {
  return {
      {0, 0.8, 1.0, 20.0},    {1, 0.8, 2.0, 50.0},    {2, 0.8, 5.0, 100.0},
      {3, 0.8, 10.0, 300.0},  {4, 0.8, 20.0, 500.0},  {5, 0.8, 30.0, 750.0},
      {6, 0.8, 50.0, 1000.0}, {7, 0.8, 60.0, 1300.0}, {8, 0.8, 80.0, 1600.0},
  };
}

std::vector<ProfileEntry> BuiltInMode11Profiles() {
  return {
      {0, 0.8, 1.0, 1.0}, {1, 0.8, 2.0, 2.0}, {2, 0.8, 3.0, 3.0},
      {3, 0.8, 5.0, 4.0}, {4, 0.8, 7.0, 5.0},
  };
}

}  // namespace tessaly
