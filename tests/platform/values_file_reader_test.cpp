// SPDX-License-Identifier: MIT
#include "platform/values_file_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::platform {
namespace {

using namespace std::string_literals;

std::vector<std::string> Describe(const std::vector<NamedSetting>& settings) {
  std::vector<std::string> described;
  for (const auto& setting : settings) {
    if (const auto* dword = std::get_if<std::uint32_t>(&setting.value)) {
      described.push_back(setting.name + "=" + std::to_string(*dword));
    } else {
      described.push_back(setting.name + "='" + std::get<std::string>(setting.value) + "'");
    }
  }
  return described;
}

std::vector<std::string> ReadInPieces(const std::string& text, std::size_t cut,
                                      std::size_t stopAfter = 1000) {
  std::vector<NamedSetting> settings;
  ValuesFileReader reader([&](NamedSetting&& setting) {
    settings.push_back(std::move(setting));
    return settings.size() < stopAfter;
  });
  reader.Feed(std::string_view(text).substr(0, cut));
  reader.Feed(std::string_view(text).substr(cut));
  reader.Finish();
  return Describe(settings);
}

const std::string kText =
    "Good=dword:0000000a\r\n"
    "NoEquals\n"
    "=dword:00000001\n"
    "Text=\"a \\\"b\\\" \\\\\"\n"
    "\n"
    "Nul=\"x\0y\"\n"
    "Cr=\"z\"\r"s;

TEST(ValuesFileReaderTest, ReadsTheSameSettingsHoweverTheTextIsCut) {
  const std::vector<std::string> expected = {"Good=10", "Text='a \"b\" \\'", "Nul='x\0y'"s,
                                             "Cr='z'"};
  for (std::size_t cut = 0; cut <= kText.size(); ++cut) {
    ASSERT_EQ(ReadInPieces(kText, cut), expected) << "cut at " << cut;
  }
}

TEST(ValuesFileReaderTest, StopsWhenTold) {
  EXPECT_EQ(ReadInPieces(kText, 5, 2), (std::vector<std::string>{"Good=10", "Text='a \"b\" \\'"}));
}

TEST(ValuesFileReaderTest, ALineLongerThanAnyValueIsSkippedAndTheNextOneRead) {
  std::vector<NamedSetting> settings;
  ValuesFileReader reader([&](NamedSetting&& setting) {
    settings.push_back(std::move(setting));
    return true;
  });
  reader.Feed("Huge=\"");
  const std::string piece(1 << 20, 'h');
  for (int i = 0; i < 8; ++i) reader.Feed(piece);  // 8 MiB: more than any string holds
  reader.Feed("\"\nAfter=dword:00000002\nLongest=\"");
  reader.Feed(std::string(kMaxStringValueLength, '\\') + std::string(kMaxStringValueLength, '\\'));
  reader.Feed("\"");
  reader.Finish();
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_EQ(settings[0].name, "After");
  EXPECT_EQ(settings[1].name, "Longest");
  EXPECT_EQ(std::get<std::string>(settings[1].value), std::string(kMaxStringValueLength, '\\'));
}

}  // namespace
}  // namespace tessaly::platform
