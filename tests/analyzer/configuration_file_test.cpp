// SPDX-License-Identifier: MIT
#include "analyzer/configuration_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "analyzer/CCutAnalyzer.h"
#include "analyzer/profiles.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temporary_directory.h"

namespace tessaly {
namespace {

// Checks how configuration text becomes profile rows and settings, and when an analyzer uses them.
// The first tests pass text through Parse, which hands back the rows and values even when the
// reader refuses the text, so both outcomes can be inspected. The fixture tests write a real file
// into a temporary directory that a fake platform reports as the component directory, then switch
// a CCutAnalyzer to mode 11, which makes it read the file. The file therefore has to be written
// before that switch.
struct Parsed {
  bool accepted;
  std::vector<ProfileEntry> profiles;
  ConfigurationValues values;
};

Parsed Parse(const std::string& text) {
  std::istringstream in(text);
  Parsed parsed{false, {}, {}};
  parsed.accepted = ReadConfiguration(in, parsed.profiles, parsed.values);
  return parsed;
}

TEST(ConfigurationFileTest, AcceptsAFileWhoseProfileLinesMatchTheDeclaredCount) {
  const auto parsed = Parse("1001,2\n1002,3,0.8,1.5,2.5\n1002,1,0.7,2,4\n");
  EXPECT_TRUE(parsed.accepted);
  ASSERT_EQ(parsed.profiles.size(), 2u);
  EXPECT_EQ(parsed.profiles[0], (ProfileEntry{3, 0.8, 1.5, 2.5}));
  EXPECT_EQ(parsed.profiles[1], (ProfileEntry{1, 0.7, 2.0, 4.0}));
}

// Acceptance needs at least one valid profile line and a declared count equal to their number:
// 1001,0 matches zero rows and is still refused. Rows read before a refusal stay in the list,
// hence the 2 rows in the first two cases.
TEST(ConfigurationFileTest, DecidesAcceptanceByTheCountRule) {
  struct Case {
    const char* text;
    bool accepted;
    std::size_t rows;
  };
  const Case cases[] = {
      {"1001,3\n1002,0,0.8,1,1\n1002,1,0.8,2,2\n", false, 2},  // count mismatch
      {"1002,0,0.8,1,1\n1002,1,0.8,2,2\n", false, 2},          // no 1001 line
      {"1001,0\n", false, 0},                                  // no profile line
      {"1005,90\n", false, 0},                                 // only a settings line
      {"1001,1\n1002,0,0.8,1,1\n1002,3,0.8\n", true, 1},       // short line skipped, not counted
      {"1001,1\n1001,2\n1002,0,0.8,1,1\n1002,0,0.8,1,1\n", true,
       2},  // last count wins, duplicates kept
      {"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = Parse(c.text);
    EXPECT_EQ(parsed.accepted, c.accepted);
    EXPECT_EQ(parsed.profiles.size(), c.rows);
  }
}

TEST(ConfigurationFileTest, SplitsFieldsTheWayStrtokDoes) {
  const auto parsed = Parse(
      "1001,3\n"
      "1002,,7,0.5,2.5,3\n"               // a doubled comma counts as one
      "\n"                                // empty line skipped
      ",,,\n"                             // no token at all
      " 1002 , 4 , 0.8 , 5 , 4 \r\n"      // blanks and a CR LF end
      "1002,x9,1e1,.5e-1junk,-2,extra\n"  // numeric prefixes, extra fields ignored
      "9999,1,2,3\n");                    // unknown key
  EXPECT_TRUE(parsed.accepted);
  ASSERT_EQ(parsed.profiles.size(), 3u);
  EXPECT_EQ(parsed.profiles[0], (ProfileEntry{7, 0.5, 2.5, 3.0}));
  EXPECT_EQ(parsed.profiles[1], (ProfileEntry{4, 0.8, 5.0, 4.0}));
  // x9 has no leading number and gives 0, 1e1 gives 10 and .5e-1junk gives 0.05. The line of
  // commas and the 9999 line add no row, so three rows meet the declared 3.
  EXPECT_EQ(parsed.profiles[2], (ProfileEntry{0, 10.0, 0.05, -2.0}));
}

TEST(ConfigurationFileTest, AppliesSettingsLinesEvenWhenTheFileIsRefused) {
  // Five profiles are declared and none follow, so the text is refused, yet the settings lines
  // have taken effect.
  const auto parsed = Parse("1003,4\n1004,6\n1005,90\n1006,50\n1007,140\n1001,5\n");
  EXPECT_FALSE(parsed.accepted);
  EXPECT_EQ(parsed.values.scoreWeightA, 4);
  EXPECT_EQ(parsed.values.scoreWeightB, 6);
  EXPECT_EQ(parsed.values.lengthLimit15, 90);
  EXPECT_EQ(parsed.values.lengthLimit16, 50);
  EXPECT_EQ(parsed.values.lengthLimitOverride, 140);
}

TEST(ConfigurationFileTest, SurvivesLongLinesNulBytesAndAMissingFinalLineFeed) {
  std::string longLine = "1002,5,0.8,1,2";
  // The run of 100000 commas acts as one separator, so the 7 becomes a sixth field and is ignored;
  // the line still counts as one of the three rows.
  longLine += std::string(100000, ',');
  longLine += "7";
  using namespace std::string_literals;
  // The third line ends, as a C string would, at its NUL byte.
  const std::string text = "1001,3\n"s + longLine + "\n1002,6,0.8,1,3\0,ignored,1\n1002,7,0.8,1,4"s;
  const auto parsed = Parse(text);
  EXPECT_TRUE(parsed.accepted);
  ASSERT_EQ(parsed.profiles.size(), 3u);
  EXPECT_EQ(parsed.profiles[1], (ProfileEntry{6, 0.8, 1.0, 3.0}));
  EXPECT_EQ(parsed.profiles[2], (ProfileEntry{7, 0.8, 1.0, 4.0}));
}

TEST(ConfigurationFileTest, ConvertsLikeAtoiAndAtof) {
  EXPECT_EQ(ConvertInteger("  42abc"), 42);
  EXPECT_EQ(ConvertInteger("-17"), -17);
  EXPECT_EQ(ConvertInteger("+8"), 8);
  EXPECT_EQ(ConvertInteger("abc"), 0);
  // Out-of-range text clamps to the int limits. The minimum below is written as a subtraction
  // because 2147483648 does not fit an int.
  EXPECT_EQ(ConvertInteger("99999999999999999999"), 2147483647);
  EXPECT_EQ(ConvertInteger("-99999999999999999999"), -2147483647 - 1);
  EXPECT_EQ(ConvertReal(" 2.5x"), 2.5);
  EXPECT_EQ(ConvertReal("-0.75"), -0.75);
  EXPECT_EQ(ConvertReal("."), 0.0);
  EXPECT_EQ(ConvertReal("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ConvertReal("1e-400"), 0.0);
}

class ConfigurationFileNextToModuleTest : public testing::Test {
 protected:
  ConfigurationFileNextToModuleTest() {
    auto [platform, state] = test::FakePlatform::Make();
    platform_ = platform;
    state_ = state;
    // Tests change this shared state to steer the platform that the analyzers were given. The
    // fixture is built anew for each test, so no file carries over.
    state_->componentDirectory = directory_.Path().string() + "/";
  }

  test::TemporaryDirectory directory_;
  std::shared_ptr<test::FakePlatform> platform_;
  std::shared_ptr<test::FakePlatform::State> state_;
};

TEST_F(ConfigurationFileNextToModuleTest, ModeElevenReadsTheFileAndModeTenNever) {
  directory_.Write("Pentrio.cfg", "1001,2\n1002,4,0.8,1,9\n1002,2,0.8,1,8\n1003,3\n");
  CCutAnalyzer analyzer(nullptr, platform_);
  // A new analyzer starts with the built-in mode 10 rows although a valid file is already present.
  EXPECT_EQ(analyzer.Profiles(), BuiltInMode10Profiles());

  analyzer.SetParameter(ParameterNumber(ParameterId::kMode), 11);
  ASSERT_EQ(analyzer.Profiles().size(), 2u);
  EXPECT_EQ(analyzer.Profiles()[0], (ProfileEntry{4, 0.8, 1.0, 9.0}));
  // The weight was copied before the reload read the file; the next copy takes it.
  EXPECT_EQ(analyzer.Settings().scoreWeight, 9);
  // Setting the variant copies the weight again, so the 3 from the 1003 line replaces the 9.
  analyzer.SetParameter(ParameterNumber(ParameterId::kVariant),
                        static_cast<std::uint32_t>(Variant::kStandardRules));
  EXPECT_EQ(analyzer.Settings().scoreWeight, 3);

  analyzer.SetParameter(ParameterNumber(ParameterId::kMode), 10);
  EXPECT_EQ(analyzer.Profiles(), BuiltInMode10Profiles());
}

TEST_F(ConfigurationFileNextToModuleTest, ARefusedOrMissingFileFallsBackToTheBuiltInRows) {
  CCutAnalyzer missing(nullptr, platform_);
  missing.SetParameter(ParameterNumber(ParameterId::kMode), 11);
  EXPECT_EQ(missing.Profiles(), BuiltInMode11Profiles());

  // Written only now, because the analyzer above had to find no file.
  directory_.Write("Pentrio.cfg", "1005,90\n1002,0,0.8,1,1\n");
  CCutAnalyzer refused(nullptr, platform_);
  refused.SetParameter(ParameterNumber(ParameterId::kMode), 11);
  EXPECT_EQ(refused.Profiles(), BuiltInMode11Profiles());
  // The refused file's rows are dropped but its 1005 value is kept. It shows only once length
  // class 15 selects it, moving the limit from 115 to 90.
  EXPECT_EQ(refused.Settings().segmentLengthLimit, 115.0);
  refused.SetParameter(ParameterNumber(ParameterId::kLengthClass), 15);
  EXPECT_EQ(refused.Settings().segmentLengthLimit, 90.0);

  state_->componentDirectory.reset();  // the module path cannot be formed
  CCutAnalyzer noPath(nullptr, platform_);
  noPath.SetParameter(ParameterNumber(ParameterId::kMode), 11);
  EXPECT_EQ(noPath.Profiles(), BuiltInMode11Profiles());
}

}  // namespace
}  // namespace tessaly
