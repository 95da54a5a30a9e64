// SPDX-License-Identifier: MIT
#include "analyzer/start_offsets.h"

#include <gtest/gtest.h>

#include "platform/posix_platform.h"
#include "platform/settings_store.h"
#include "tests/support/temporary_directory.h"

namespace tessaly {
namespace {

class RegistryStartOffsetTest : public testing::Test {
 protected:
  std::string Key() const { return std::string(kStartOffsetKeyPrefix) + *platform_.HostBaseName(); }
  void Store(std::uint32_t milliseconds) {
    platform::SettingsStore(root_.Path()).SetDword(Key(), "StartOffset", milliseconds);
  }

  test::TemporaryDirectory root_;
  platform::PosixPlatform platform_{root_.Path()};
};

TEST_F(RegistryStartOffsetTest, ReadsTheHostProgramsValueWithItsCeiling) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {1234, 1234}, {5000, 5000}, {7000, 5000}, {0xFFFFFFFFu, 5000}, {0, 0}};
  for (const auto& [stored, expected] : cases) {
    SCOPED_TRACE(stored);
    Store(stored);
    EXPECT_EQ(ReadRegistryStartOffset(platform_, 300), expected);
  }
}

TEST_F(RegistryStartOffsetTest, KeepsThePreviousValueWhenNothingCanBeRead) {
  EXPECT_EQ(ReadRegistryStartOffset(platform_, 300), 300u);
  EXPECT_EQ(ReadRegistryStartOffset(platform_, 0), 0u);
  platform::SettingsStore(root_.Path()).SetString(Key(), "StartOffset", "1000");  // not a dword
  EXPECT_EQ(ReadRegistryStartOffset(platform_, 300), 300u);
}

TEST(AdjustResultTimesTest, StartOffsetShiftsAllAndRegistryOffsetMovesSwitchesToCommercial) {
  AnalysisResults results;
  results.programme = {{0, 100, 100, 5, 1}, {160, 400, 240, 5, 1}};
  results.commercial = {{100, 160, 60, 5, 1}};
  AdjustResultTimes(results, 2.5, 5000);
  EXPECT_EQ(results.programme[0], (ResultRecord{2.5, 107.5, 100, 5, 1}));
  EXPECT_EQ(results.programme[1], (ResultRecord{162.5, 407.5, 240, 5, 1}));
  EXPECT_EQ(results.commercial[0], (ResultRecord{107.5, 162.5, 60, 5, 1}));
}

TEST(AdjustResultTimesTest, RegistryOffsetIsInMilliseconds) {
  AnalysisResults results;
  results.commercial = {{10, 20, 10, 5, 1}};
  AdjustResultTimes(results, 0.0, 1234);
  EXPECT_EQ(results.commercial[0].start, 10 + 1.234);
  EXPECT_EQ(results.commercial[0].end, 20);
}

}  // namespace
}  // namespace tessaly
