// SPDX-License-Identifier: MIT
// Parameter lists as text: what is read, and what makes a whole list invalid.
#include "session/parameter_list.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

struct ListCase {
  const char* text;
  std::optional<std::vector<ParameterSetting>> expected;
};

using List = std::vector<ParameterSetting>;

const ListCase kCases[] = {
    {"", List{}},
    {"  ", List{}},
    {"1=15", List{{1, 15}}},
    {"1=15,7=4", List{{1, 15}, {7, 4}}},
    {" 1 = 15 , 7=4 ", List{{1, 15}, {7, 4}}},
    {"1=15,1=5", List{{1, 15}, {1, 5}}},  // in order: the last one wins in the analyzer
    {"104=-1", List{{104, -1}}},
    {"+3=+1", List{{3, 1}}},
    {"2=2147483647,2=-2147483648", List{{2, 2147483647}, {2, -2147483648}}},
    {"2=2147483648", std::nullopt},
    {"1", std::nullopt},
    {"1=", std::nullopt},
    {"=1", std::nullopt},
    {"1=15,", std::nullopt},
    {"1=15,,7=4", std::nullopt},
    {"1=1.5", std::nullopt},
    {"1=0x10", std::nullopt},
    {"a=1", std::nullopt},
    {"1=2=3", std::nullopt},
    {"+-1=2", std::nullopt},
    {"1;2", std::nullopt},
};

TEST(ParameterList, ReadsPairsInOrderAndRefusesAnyMistypedList) {
  for (const ListCase& c : kCases) {
    EXPECT_EQ(ParseParameterList(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace tessaly
