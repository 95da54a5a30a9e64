// SPDX-License-Identifier: MIT
#include "platform/posix_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temporary_directory.h"

namespace tessaly::platform {
namespace {

std::filesystem::path ThisExecutable() {
  return std::filesystem::read_symlink("/proc/self/exe");
}

TEST(PosixPlatformTest, NamesTheHostProgramAndTheDirectoryOfAModule) {
  test::TemporaryDirectory root;
  PosixPlatform platform(root.Path());
  EXPECT_EQ(platform.HostBaseName(), ThisExecutable().stem().string());

  // This function lives in the test executable, so its module is the executable.
  const auto directory =
      platform.ComponentDirectory(reinterpret_cast<ModuleHandle>(&ThisExecutable));
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(std::filesystem::path(*directory), ThisExecutable().parent_path() / "");
  EXPECT_EQ(platform.ComponentDirectory(nullptr), directory);
}

TEST(PosixPlatformTest, AnAddressOutsideEveryModuleHasNoDirectory) {
  PosixPlatform platform("/nonexistent");
  int onTheStack = 0;
  EXPECT_EQ(platform.ComponentDirectory(&onTheStack), std::nullopt);
}

TEST(PosixPlatformTest, ReadsMachineDwordsFromItsStore) {
  test::TemporaryDirectory root;
  SettingsStore(root.Path()).SetDword("SOFTWARE\\Test", "Value", 42);
  PosixPlatform platform(root.Path());
  EXPECT_EQ(platform.ReadMachineDword("SOFTWARE\\Test", "Value"), 42u);
  EXPECT_EQ(platform.ReadMachineDword("SOFTWARE\\Test", "Other"), std::nullopt);
  EXPECT_EQ(platform.ReadMachineDword("SOFTWARE\\Missing", "Value"), std::nullopt);
}

}  // namespace
}  // namespace tessaly::platform
