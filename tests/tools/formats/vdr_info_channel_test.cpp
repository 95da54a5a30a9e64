// SPDX-License-Identifier: MIT
#include "tools/formats/vdr_info_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace tessaly::cut {
namespace {

TEST(VdrInfoChannelTest, TheNameOfTheChannelLine) {
  struct Case {
    const char* info;
    std::optional<std::string> name;
  };
  const std::vector<Case> cases = {
      {"C S19.2E-1-1019-10301 Das Erste HD\nE 1 2 3\nT Tagesschau\n", "Das Erste HD"},
      {"T Film\r\nC S19.2E-1-1011-11110 ZDF HD;ZDFvision\r\n", "ZDF HD"},
      {"C T-8468-514-514   arte  \n", "arte"},
      {"C S19.2E-1-1019-10301\n", std::nullopt},
      {"C S19.2E-1-1019-10301 ;Provider\n", std::nullopt},
      {"T C is not a channel line\nD C S19.2E nor this\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VdrInfoChannelName(c.info), c.name) << c.info;
  }
}

TEST(VdrInfoChannelTest, ReadsInfoOrTheOlderInfoVdr) {
  const test::TemporaryDirectory folder;
  EXPECT_EQ(ReadVdrChannelName(folder.Path()), std::nullopt);
  folder.Write("info.vdr", "C S19.2E-1-1 Old Channel\n");
  EXPECT_EQ(ReadVdrChannelName(folder.Path()), "Old Channel");
  folder.Write("info", "C S19.2E-1-1 New Channel\n");
  EXPECT_EQ(ReadVdrChannelName(folder.Path()), "New Channel");
}

}  // namespace
}  // namespace tessaly::cut
