// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/configuration_notice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temporary_directory.h"

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;
using test::TemporaryDirectory;

TEST(ConfigurationNoticeTest, SaysWhetherTheFileOrTheBuiltInTableIsUsed) {
  const TemporaryDirectory directory;
  const fs::path file = directory.Path() / kConfigurationFileName;
  EXPECT_EQ(ConfigurationNotice(directory.Path()),
            "mode 11 uses its built-in table (" + file.string() + " does not exist)");

  fs::create_directory(file);
  EXPECT_EQ(
      ConfigurationNotice(directory.Path()),
      "mode 11 uses its built-in table (" + file.string() + " is a directory, not a regular file)");
  fs::remove(file);

  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(
      ConfigurationNotice(directory.Path()),
      "mode 11 uses its built-in table (" + file.string() + " is a FIFO, not a regular file)");
  fs::remove(file);

  directory.Write(kConfigurationFileName, "[settings]\n");
  EXPECT_EQ(ConfigurationNotice(directory.Path()),
            "mode 11 reads its settings from " + file.string());
}

}  // namespace
}  // namespace tessaly::cut
