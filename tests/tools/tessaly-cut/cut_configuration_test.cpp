// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/cut_configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"
#include "tools/tessaly-cut/channel_options.h"

namespace tessaly::cut {
namespace {

using test::TemporaryDirectory;

TEST(CutConfigurationTest, OptionsAndChannelSectionsWithTheirLines) {
  const Result<CutConfiguration> parsed = ParseCutConfiguration(
      "# every run\n"
      "jobs = 4\n"
      "  verify\n"
      "\n"
      "; also a comment\n"
      "set=ratio-centre=14\r\n"
      "[channel Das Erste HD]\n"
      "mode = 11\n"
      "[ channel  ZDF ]\n"
      "set = variant=1\n",
      "cut.conf");
  ASSERT_TRUE(parsed.value) << parsed.error;
  const CutConfiguration& configuration = *parsed.value;
  EXPECT_EQ(AsArguments(configuration.general),
            (std::vector<std::string>{"--jobs=4", "--verify", "--set=ratio-centre=14"}));
  EXPECT_EQ(configuration.general.at(1).line, 3);
  ASSERT_EQ(configuration.channels.size(), 2u);
  EXPECT_EQ(configuration.channels[0].channel, "Das Erste HD");
  EXPECT_EQ(configuration.channels[0].line, 7);
  EXPECT_EQ(AsArguments(configuration.channels[1].entries),
            std::vector<std::string>{"--set=variant=1"});
  EXPECT_EQ(SectionFor(configuration, "das erste hd"), &configuration.channels[0]);
  EXPECT_EQ(SectionFor(configuration, " ZDF "), &configuration.channels[1]);
  EXPECT_EQ(SectionFor(configuration, "ZDFneo"), nullptr);
}

struct BadFile {
  const char* text;
  const char* error;
};

class CutConfigurationErrorTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(CutConfigurationErrorTest, NamesTheFileTheLineAndTheReason) {
  const Result<CutConfiguration> parsed = ParseCutConfiguration(GetParam().text, "cut.conf");
  EXPECT_FALSE(parsed.value);
  EXPECT_EQ(parsed.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutConfigurationErrorTest,
    ::testing::Values(
        BadFile{"jobs = 2\nfrobnicate = 1\n",
                "cut.conf:2: unknown option 'frobnicate' (options are written as in --help, "
                "without their \"--\")"},
        BadFile{"--jobs = 2\n",
                "cut.conf:1: unknown option '--jobs' (options are written as in --help, without "
                "their \"--\")"},
        BadFile{"j = 2\n",
                "cut.conf:1: unknown option 'j' (options are written as in --help, without their "
                "\"--\")"},
        BadFile{"recording.ts\n",
                "cut.conf:1: unknown option 'recording.ts' (options are written as in --help, "
                "without their \"--\")"},
        BadFile{"jobs = many\n",
                "cut.conf:1: jobs must be a whole number from 1 to 256, not 'many'"},
        BadFile{"mode = 12\n", "cut.conf:1: mode must be 10 or 11, not '12'"},
        BadFile{"set = ratio-center=14\n",
                "cut.conf:1: set needs NAME=VALUE: a parameter's name or id, and a whole number, "
                "not 'ratio-center=14'"},
        BadFile{"jobs\n", "cut.conf:1: jobs needs a value: jobs = VALUE"},
        BadFile{"jobs =\n", "cut.conf:1: jobs needs a value: jobs = VALUE"},
        BadFile{"verify = yes\n", "cut.conf:1: verify takes no value"},
        BadFile{"output = /tmp/x.json\n",
                "cut.conf:1: output can only be given on the command line: a configuration file "
                "cannot name an output, an input or the filter module"},
        BadFile{"output-dir = /tmp\n",
                "cut.conf:1: output-dir can only be given on the command line: a configuration "
                "file cannot name an output, an input or the filter module"},
        BadFile{"filter-module = /tmp/evil.so\n",
                "cut.conf:1: filter-module can only be given on the command line: a "
                "configuration file cannot name an output, an input or the filter module"},
        BadFile{"config = other.conf\n",
                "cut.conf:1: config can only be given on the command line: a configuration file "
                "cannot name an output, an input or the filter module"},
        BadFile{"[channel A]\nmode = 11\n[channel a]\n",
                "cut.conf:3: a second [channel a] section (the first is on line 1)"},
        BadFile{"[channel]\n", "cut.conf:1: [channel] needs the channel's name: [channel NAME]"},
        BadFile{"[channels A]\n",
                "cut.conf:1: unknown section [channels A]; sections are [channel NAME]"},
        BadFile{"[recording A]\n",
                "cut.conf:1: unknown section [recording A]; sections are [channel NAME]"},
        BadFile{"[channel A\n", "cut.conf:1: a section heading needs its closing ']'"},
        BadFile{"[channel A]\njobs = 2\n",
                "cut.conf:2: jobs applies to the whole run, not to one channel: put it before "
                "the first [channel] section"},
        BadFile{"[channel A]\nsidecar\n",
                "cut.conf:2: sidecar applies to the whole run, not to one channel: put it "
                "before the first [channel] section"}));

TEST(CutConfigurationTest, TheFileIsTheGivenOneElseTheUsersElseTheSystems) {
  const TemporaryDirectory directory;
  const std::filesystem::path xdg = directory.Path() / "xdg";
  const std::filesystem::path home = directory.Path() / "home";
  const std::filesystem::path system = directory.Path() / "etc-cut.conf";
  ConfigurationPlaces places{std::nullopt, xdg.string(), home.string(), system.string()};
  EXPECT_EQ(ConfigurationPath(places), std::nullopt) << "none exists";
  directory.Write("etc-cut.conf", "");
  EXPECT_EQ(ConfigurationPath(places), system.string());
  std::filesystem::create_directories(home / ".config" / "tessaly");
  directory.Write("home/.config/tessaly/cut.conf", "");
  EXPECT_EQ(ConfigurationPath(places), system.string()) << "XDG_CONFIG_HOME is set";
  places.xdgConfigHome = "";
  EXPECT_EQ(ConfigurationPath(places), (home / ".config/tessaly/cut.conf").string());
  std::filesystem::create_directories(xdg / "tessaly");
  directory.Write("xdg/tessaly/cut.conf", "");
  places.xdgConfigHome = xdg.string();
  EXPECT_EQ(ConfigurationPath(places), (xdg / "tessaly/cut.conf").string());
  places.given = "mine.conf";
  EXPECT_EQ(ConfigurationPath(places), "mine.conf") << "even when it does not exist";
}

TEST(CutConfigurationTest, ConfigGivenOnTheCommandLine) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<std::string> given;
  };
  const std::vector<Case> cases = {
      {{"a.ts"}, std::nullopt},
      {{"--config", "a.conf", "a.ts"}, "a.conf"},
      {{"--config=b.conf", "--config", "c.conf", "a.ts"}, "c.conf"},
      {{"--", "--config", "a.conf"}, std::nullopt},
      {{"a.ts", "--config"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GivenConfiguration(c.arguments), c.given);
  }
}

TEST(CutConfigurationTest, AMissingFileIsAnError) {
  const Result<CutConfiguration> read = ReadCutConfiguration("/nonexistent/cut.conf");
  EXPECT_FALSE(read.value);
  EXPECT_EQ(read.error, "/nonexistent/cut.conf: no such configuration file");
}

// A channel's section sits between the file's options and the command
// line: the command line wins, --set lists add up in that order.
TEST(ChannelOptionsTest, EachRecordingGetsItsChannelsSection) {
  const Result<CutConfiguration> configuration = ParseCutConfiguration(
      "set = 1=9\n"
      "[channel One]\n"
      "mode = 11\n"
      "set = 4=14\n"
      "verify\n"
      "[channel Two]\n"
      "buffer-ms = 50\n",
      "cut.conf");
  ASSERT_TRUE(configuration.value) << configuration.error;
  const std::vector<std::string> commandLine = {"--buffer-ms", "20",       "one.ts",
                                                "two.ts",      "three.ts", "four.ts"};
  std::vector<std::string> allArguments = AsArguments(configuration.value->general);
  allArguments.insert(allArguments.end(), commandLine.begin(), commandLine.end());
  const ParsedCommandLine parsed =
      ParseCommandLine(std::vector<std::string_view>(allArguments.begin(), allArguments.end()));
  ASSERT_TRUE(parsed.value) << parsed.error;
  const ChannelLookup lookup = [](const std::string& input) -> std::optional<RecordingChannel> {
    if (input == "one.ts") return RecordingChannel{"ONE", "a test"};
    if (input == "two.ts") return RecordingChannel{"Two", "a test"};
    if (input == "three.ts") return RecordingChannel{"Three", "a test"};
    return std::nullopt;
  };
  std::vector<std::string> notes;
  const Result<std::vector<CutOptions>> perInput =
      OptionsPerInput(*parsed.value, *configuration.value, commandLine, lookup,
                      [&](const std::string& note) { notes.push_back(note); });
  ASSERT_TRUE(perInput.value) << perInput.error;
  const std::vector<CutOptions>& options = *perInput.value;
  ASSERT_EQ(options.size(), 4u);
  EXPECT_EQ(options[0].mode, 11);
  EXPECT_TRUE(options[0].verify);
  EXPECT_EQ(options[0].settings, (std::vector<AnalyzerSetting>{{1, 9}, {4, 14}}));
  EXPECT_EQ(options[1].bufferMilliseconds, 20) << "the command line wins";
  EXPECT_EQ(options[1].mode, 10);
  for (const std::size_t plain : {2u, 3u}) {
    EXPECT_EQ(options[plain], *parsed.value) << plain;
  }
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "one.ts: channel \"ONE\" (from a test): [channel One] of cut.conf (line 2) "
                       "applied",
                       "two.ts: channel \"Two\" (from a test): [channel Two] of cut.conf (line 6) "
                       "applied",
                       "three.ts: channel \"Three\" (from a test): no [channel] section for it in "
                       "cut.conf",
                       "four.ts: no channel name found, no [channel] section applies"}));
}

// --channel names the service of every input, whatever the files say.
TEST(ChannelOptionsTest, ChannelGivenOnTheCommandLineIsTakenAsItIs) {
  const Result<CutConfiguration> configuration =
      ParseCutConfiguration("[channel Arte]\nmode = 11\n", "cut.conf");
  ASSERT_TRUE(configuration.value) << configuration.error;
  const std::vector<std::string> commandLine = {"--channel", "arte", "a.ts"};
  const ParsedCommandLine parsed =
      ParseCommandLine(std::vector<std::string_view>(commandLine.begin(), commandLine.end()));
  ASSERT_TRUE(parsed.value) << parsed.error;
  int lookups = 0;
  std::vector<std::string> notes;
  const Result<std::vector<CutOptions>> perInput = OptionsPerInput(
      *parsed.value, *configuration.value, commandLine,
      [&](const std::string&) -> std::optional<RecordingChannel> {
        ++lookups;
        return RecordingChannel{"ZDF", "a test"};
      },
      [&](const std::string& note) { notes.push_back(note); });
  ASSERT_TRUE(perInput.value) << perInput.error;
  EXPECT_EQ(perInput.value->at(0).mode, 11);
  EXPECT_EQ(lookups, 0);
  EXPECT_EQ(notes,
            std::vector<std::string>{
                "a.ts: channel \"arte\" (from --channel): [channel Arte] of cut.conf (line 1) "
                "applied"});
}

}  // namespace
}  // namespace tessaly::cut
