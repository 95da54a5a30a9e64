// SPDX-License-Identifier: MIT
#include "analyzer/configuration_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analyzer/CCutAnalyzer.h"
#include "analyzer/profiles.h"
#include "tests/support/fake_platform.h"
#include "tests/support/special_files.h"
#include "tests/support/temporary_directory.h"

namespace tessaly {
namespace {

using namespace std::string_literals;

struct Outcome {
  bool accepted = false;
  std::vector<ProfileEntry> profiles;
  ConfigurationValues values;

  friend bool operator==(const Outcome& a, const Outcome& b) {
    return a.accepted == b.accepted && a.profiles == b.profiles &&
           a.values.scoreWeightA == b.values.scoreWeightA &&
           a.values.scoreWeightB == b.values.scoreWeightB &&
           a.values.lengthLimit15 == b.values.lengthLimit15 &&
           a.values.lengthLimit16 == b.values.lengthLimit16 &&
           a.values.lengthLimitOverride == b.values.lengthLimitOverride;
  }
};

Outcome ReadInPieces(const std::string& text, const std::vector<std::size_t>& cuts) {
  Outcome outcome;
  ConfigurationReader reader(outcome.profiles, outcome.values);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    reader.Feed(std::string_view(text).substr(from, cut - from));
    from = cut;
  }
  reader.Feed(std::string_view(text).substr(from));
  outcome.accepted = reader.Finish();
  return outcome;
}

// Carriage returns before and away from line feeds, a NUL byte, empty lines
// and fields, a short line, settings lines and a last line without a line feed.
const std::string kText =
    "1001,3\r\n"
    "\r\n"
    "1002,,7,0.5,2.5,3\n"
    "1003,4\r\r\n"
    "1002,1,0x1p-1,\r2,3\0,ignored\n"
    ",,\n"
    "1002,3,0.8\n"
    " 1005 , 90 \n"
    "1002,2,-0.25,1e1,7\r"s;

TEST(ConfigurationReaderTest, HowTheTextIsCutIntoPiecesChangesNothing) {
  const Outcome whole = ReadInPieces(kText, {});
  ASSERT_TRUE(whole.accepted);
  ASSERT_EQ(whole.profiles.size(), 3u);
  EXPECT_EQ(whole.profiles[0], (ProfileEntry{7, 0.5, 2.5, 3.0}));
  EXPECT_EQ(whole.profiles[1], (ProfileEntry{1, 0.5, 2.0, 3.0}));
  EXPECT_EQ(whole.profiles[2], (ProfileEntry{2, -0.25, 10.0, 7.0}));
  EXPECT_EQ(whole.values.scoreWeightA, 4);
  EXPECT_EQ(whole.values.lengthLimit15, 90);

  for (std::size_t first = 0; first <= kText.size(); ++first) {
    ASSERT_EQ(ReadInPieces(kText, {first}), whole) << "cut at " << first;
    for (std::size_t second = first; second <= kText.size(); second += 3) {
      ASSERT_EQ(ReadInPieces(kText, {first, second}), whole) << first << ", " << second;
    }
  }
  std::vector<std::size_t> everyByte;
  for (std::size_t i = 1; i < kText.size(); ++i) everyByte.push_back(i);
  EXPECT_EQ(ReadInPieces(kText, everyByte), whole);
}

TEST(ConfigurationReaderTest, LongFieldsAndLongTailsReadAsTheirNumbers) {
  constexpr std::size_t kLong = 16 << 20;
  Outcome outcome;
  ConfigurationReader reader(outcome.profiles, outcome.values);
  reader.Feed("1001,2\n1002,");
  // The id: 16 MiB of blanks and zeros before the digits.
  reader.Feed(std::string(kLong, ' '));
  reader.Feed(std::string(kLong, '0') + "9,");
  // A real with 16 MiB of zeros after the point, brought back by its exponent.
  reader.Feed("0.");
  reader.Feed(std::string(kLong, '0'));
  reader.Feed("25e" + std::to_string(kLong + 1) + ",1,2");
  // A tail of 16 MiB no field uses.
  reader.Feed(",");
  reader.Feed(std::string(kLong, '7'));
  reader.Feed("\n1002,4,1,2,3");
  outcome.accepted = reader.Finish();

  EXPECT_TRUE(outcome.accepted);
  ASSERT_EQ(outcome.profiles.size(), 2u);
  EXPECT_EQ(outcome.profiles[0], (ProfileEntry{9, 2.5, 1.0, 2.0}));
  EXPECT_EQ(outcome.profiles[1], (ProfileEntry{4, 1.0, 2.0, 3.0}));
}

class ConfigurationFileKindTest : public testing::Test {
 protected:
  ConfigurationFileKindTest() {
    auto [platform, state] = test::FakePlatform::Make();
    platform_ = platform;
    state->componentDirectory = directory_.Path().string() + "/";
  }

  std::filesystem::path FilePath() const { return directory_.Path() / "Pentrio.cfg"; }

  test::TemporaryDirectory directory_;
  std::shared_ptr<test::FakePlatform> platform_;
};

TEST_F(ConfigurationFileKindTest, OnlyARegularFileIsRead) {
  for (const auto kind : {test::SpecialFile::kFifo, test::SpecialFile::kDirectory}) {
    SCOPED_TRACE(test::NameOf(kind));
    std::filesystem::remove_all(FilePath());
    ASSERT_TRUE(test::MakeSpecialFile(kind, FilePath()));
    CCutAnalyzer analyzer(nullptr, platform_);
    const bool returned = test::ReturnsWithin(std::chrono::seconds(10), FilePath(), [&analyzer] {
      analyzer.SetParameter(ParameterNumber(ParameterId::kMode), 11);
    });
    EXPECT_TRUE(returned) << "mode 11 waited on the file";
    EXPECT_EQ(analyzer.Profiles(), BuiltInMode11Profiles());
  }
}

TEST_F(ConfigurationFileKindTest, ASymbolicLinkToARegularFileIsFollowed) {
  const auto target = directory_.Write("profiles.txt", "1001,1\n1002,3,0.8,1,6\n");
  std::filesystem::create_symlink(target, FilePath());
  CCutAnalyzer analyzer(nullptr, platform_);
  analyzer.SetParameter(ParameterNumber(ParameterId::kMode), 11);
  EXPECT_EQ(analyzer.Profiles(), (std::vector<ProfileEntry>{{3, 0.8, 1.0, 6.0}}));
}

// The commented sample that the package ships is read as the built-in
// mode-11 table, its comments ignored and its settings left as they are.
TEST(ConfigurationReaderTest, TheShippedSampleIsTheBuiltInTable) {
  std::ifstream file(TESSALY_PENTRIO_SAMPLE, std::ios::binary);
  ASSERT_TRUE(file) << TESSALY_PENTRIO_SAMPLE;
  const std::string text(std::istreambuf_iterator<char>(file), {});
  Outcome expected;
  expected.accepted = true;
  expected.profiles = BuiltInMode11Profiles();
  EXPECT_EQ(ReadInPieces(text, {}), expected);
}

}  // namespace
}  // namespace tessaly
