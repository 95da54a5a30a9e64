// SPDX-License-Identifier: MIT
#include "platform/path_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::platform {
namespace {

struct SplitCase {
  const char* path;
  bool windowsDrives;
  const char* drive;
  const char* directory;
  const char* baseName;
  const char* extension;
};

TEST(SplitPathTest, SplitsLikeTheWindowsRuntime) {
  const SplitCase cases[] = {
      {"C:\\Program Files\\Rec\\filter.ax", true, "C:", "\\Program Files\\Rec\\", "filter", ".ax"},
      {"C:recorder.exe", true, "C:", "", "recorder", ".exe"},
      {"/usr/lib/tessaly/libtessaly_filter.so", false, "", "/usr/lib/tessaly/", "libtessaly_filter",
       ".so"},
      {"/opt/a.b/recorder", false, "", "/opt/a.b/", "recorder", ""},
      {"archive.tar.gz", false, "", "", "archive.tar", ".gz"},
      {"/home/u/.hidden", false, "", "/home/u/", ".hidden", ""},
      {"c:/mixed\\seps/x.y", true, "c:", "/mixed\\seps/", "x", ".y"},
      {"/srv/c:/file", false, "", "/srv/c:/", "file", ""},
      {"", false, "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto parts = SplitPath(c.path, c.windowsDrives);
    EXPECT_EQ(parts.drive, c.drive);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.baseName, c.baseName);
    EXPECT_EQ(parts.extension, c.extension);
  }
}

TEST(SplitPathTest, HandlesPathsFarLongerThanMaxPath) {
  std::string directory = "/";
  while (directory.size() < 5000) directory += "very-long-directory-name/";
  const auto parts = SplitPath(directory + "module.so", false);
  EXPECT_EQ(parts.directory, directory);
  EXPECT_EQ(parts.baseName, "module");
}

}  // namespace
}  // namespace tessaly::platform
