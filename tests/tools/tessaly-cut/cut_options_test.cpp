// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/cut_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "packaging/man/man_page.h"
#include "tools/tessaly-cut/analyzer_parameters.h"
#include "tools/tessaly-cut/help_text.h"
#include "tools/tessaly-cut/option_help.h"
#include "tools/tessaly-cut/option_table.h"

namespace tessaly::cut {
namespace {

ParsedCommandLine Parse(const std::vector<std::string_view>& arguments) {
  return ParseCommandLine(arguments);
}

// Whether `options` leave `row`'s field as it is when the option is not
// given: unset, false or empty. A field that always holds a value has its
// default in the row instead.
bool LeftUnset(const OptionRow& row, const CutOptions& options) {
  struct Unset {
    const CutOptions& options;
    bool operator()(const Switch& kind) const { return !(options.*kind.field); }
    bool operator()(const VerbosityLevel&) const { return options.verbosity == Verbosity::kNormal; }
    bool operator()(const NumberChoice&) const { return false; }
    bool operator()(const WholeNumber& kind) const {
      const auto* optional = std::get_if<std::optional<int> CutOptions::*>(&kind.field);
      return optional != nullptr && !(options.**optional);
    }
    bool operator()(const StartOffsetSeconds& kind) const { return !(options.*kind.field); }
    bool operator()(const PathName& kind) const { return !(options.*kind.field); }
    bool operator()(const RemuxedRecording& kind) const {
      return !(options.*kind.wanted) && !(options.*kind.file);
    }
    bool operator()(const AnalyzerSettingList& kind) const { return (options.*kind.field).empty(); }
    bool operator()(const FormatList&) const { return false; }
    bool operator()(const CueList& kind) const { return (options.*kind.field).empty(); }
  };
  return std::visit(Unset{options}, row.value);
}

// What the options hold without an option is its row's default: the same
// as writing the default out, or nothing where the row names none.
TEST(OptionRowsTest, DefaultsAreWhatTheRowsSay) {
  const ParsedCommandLine plain = Parse({"rec.ts"});
  ASSERT_TRUE(plain.value) << plain.error;
  EXPECT_EQ(plain.value->inputs, std::vector<std::string>{"rec.ts"});
  for (const OptionRow& row : OptionRows()) {
    if (row.defaultValue.empty()) {
      EXPECT_TRUE(LeftUnset(row, *plain.value)) << row.name << " needs a default in its row";
      continue;
    }
    const ParsedCommandLine written = Parse({row.name, row.defaultValue, "rec.ts"});
    ASSERT_TRUE(written.value) << row.name << ": " << written.error;
    EXPECT_EQ(*written.value, *plain.value) << row.name << " " << row.defaultValue;
  }
}

// The paragraph of every row in --help and in the man page made from it.
TEST(OptionRowsTest, EveryRowIsInTheHelpAndTheManPage) {
  const std::string help = HelpText();
  const std::string page = packaging::ManPageFromHelp(help, {"tessaly-cut", 1, "tessaly", "x"});
  for (const OptionRow& row : OptionRows()) {
    const std::string heading = OptionHeading(row);
    const std::string firstLine(row.help.substr(0, row.help.find('\n')));
    ASSERT_FALSE(firstLine.empty()) << row.name << " has no help";
    EXPECT_NE(help.find("\n    " + heading + "\n        " + firstLine + "\n"), std::string::npos)
        << heading;
    EXPECT_NE(page.find(".TP\n" + packaging::RoffText(heading) + "\n"), std::string::npos)
        << heading;
  }
}

// Each spelling of an option with a value needs one; one without takes none.
TEST(OptionRowsTest, ValuesWhereTheRowsTakeThem) {
  for (const OptionRow& row : OptionRows()) {
    for (const std::string_view spelled : {row.name, row.shortName}) {
      if (spelled.empty()) {
        continue;
      }
      const std::string name(spelled);
      if (TakesValue(row)) {
        EXPECT_EQ(Parse({"a.ts", name}).error, "option " + name + " needs a value");
      } else {
        const std::string attached = name + (spelled.starts_with("--") ? "=1" : "1");
        EXPECT_EQ(Parse({attached, "a.ts"}).error,
                  "unknown option '" + attached + "' (see --help)");
      }
    }
  }
}

TEST(CutOptionsTest, VerifyAndRulesSwitchedOff) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::vector<std::string> without;
    bool bothModes = false;
  };
  for (const Case& c :
       {Case{{"--verify", "a.ts"}, {}}, Case{{"--verify-without", "gaps", "a.ts"}, {"gaps"}},
        Case{{"--verify-without=filter,rhythm,cuts", "a.ts"}, {"filter", "rhythm", "cuts"}},
        Case{{"--verify-without", "loudness,stereo,spectrum", "a.ts"},
             {"loudness", "stereo", "spectrum"}},
        Case{{"--verify-both-modes", "a.ts"}, {}, true},
        Case{{"--verify-both-modes", "--verify-without", "rhythm", "a.ts"}, {"rhythm"}, true}}) {
    const ParsedCommandLine parsed = Parse(c.arguments);
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_TRUE(parsed.value->verify);
    EXPECT_EQ(parsed.value->verifyWithout, c.without);
    EXPECT_EQ(parsed.value->verifyBothModes, c.bothModes);
  }
}

TEST(CutOptionsTest, EveryOptionInBothSpellings) {
  const ParsedCommandLine parsed = Parse({"--mode",
                                          "11",
                                          "--set",
                                          "1=9",
                                          "--set=103=16",
                                          "--start-offset",
                                          "-2.5",
                                          "--format=csv",
                                          "-o",
                                          "out.csv",
                                          "--edl-action",
                                          "0",
                                          "-j4",
                                          "--audio-stream=2",
                                          "--buffer-ms",
                                          "40",
                                          "--filter-module",
                                          "/x/f.so",
                                          "-v",
                                          "a.ts",
                                          "--",
                                          "-odd-name.ts"});
  ASSERT_TRUE(parsed.value) << parsed.error;
  const CutOptions& options = *parsed.value;
  EXPECT_EQ(options.mode, 11);
  ASSERT_EQ(options.settings.size(), 2u);
  EXPECT_EQ(options.settings[0].id, 1);
  EXPECT_EQ(options.settings[0].value, 9);
  EXPECT_EQ(options.settings[1].id, 103);
  EXPECT_EQ(options.settings[1].value, 16);
  EXPECT_EQ(options.startOffsetSeconds, -2.5);
  EXPECT_EQ(options.formats, std::vector<OutputFormat>{OutputFormat::kCsv});
  EXPECT_EQ(options.outputFile, "out.csv");
  EXPECT_EQ(options.edlAction, 0);
  EXPECT_EQ(options.jobs, 4);
  EXPECT_EQ(options.audioStream, 2);
  EXPECT_EQ(options.bufferMilliseconds, 40);
  EXPECT_EQ(options.filterModule, "/x/f.so");
  EXPECT_EQ(options.verbosity, Verbosity::kVerbose);
  EXPECT_EQ(options.inputs, (std::vector<std::string>{"a.ts", "-odd-name.ts"}));
}

// Unless given, each input is decoded on its share of the cores.
TEST(CutOptionsTest, DecodeThreadsAreTheCoresSharedAmongTheJobs) {
  struct Case {
    std::vector<std::string_view> arguments;
    unsigned cores;
    int expected;
  };
  for (const Case& c :
       {Case{{"a.ts"}, 8, 8}, Case{{"-j", "2", "a.ts", "b.ts"}, 8, 4},
        Case{{"-j", "4", "a.ts", "b.ts"}, 8, 4},  // two jobs run, not four
        Case{{"-j", "3", "a.ts", "b.ts", "c.ts"}, 8, 2}, Case{{"-j", "16", "a.ts", "b.ts"}, 1, 1},
        Case{{"--decode-threads", "3", "-j", "4", "a.ts"}, 64, 3}}) {
    const ParsedCommandLine parsed = Parse(c.arguments);
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_EQ(DecodeThreadsPerInput(*parsed.value, c.cores), c.expected) << c.arguments.size();
  }
}

// Whether an input has a core beside its analysis: the jobs that run at once
// share the cores, whatever --decode-threads asks.
TEST(CutOptionsTest, CoresPerInputAreTheCoresSharedAmongTheJobsThatRun) {
  struct Case {
    std::vector<std::string_view> arguments;
    unsigned cores;
    int expected;
  };
  for (const Case& c :
       {Case{{"a.ts"}, 15, 15}, Case{{"-j", "15", "a.ts", "b.ts"}, 15, 7},
        Case{{"-j", "15", "a.ts", "b.ts", "c.ts"}, 2, 1},
        Case{{"-j", "8", "a.ts", "b.ts", "c.ts", "d.ts", "e.ts", "f.ts", "g.ts", "h.ts", "i.ts"},
             15,
             1},
        Case{{"--decode-threads", "4", "-j", "2", "a.ts", "b.ts"}, 16, 8}, Case{{"a.ts"}, 0, 1}}) {
    const ParsedCommandLine parsed = Parse(c.arguments);
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_EQ(CoresPerInput(*parsed.value, c.cores), c.expected) << c.arguments.size();
  }
}

TEST(CutOptionsTest, SeveralFormatsWithOutputDirectory) {
  const ParsedCommandLine parsed =
      Parse({"--format", "json,edl,json,ffmetadata", "--output-dir", "out", "a.ts", "b.ts"});
  ASSERT_TRUE(parsed.value) << parsed.error;
  EXPECT_EQ(parsed.value->formats,
            (std::vector<OutputFormat>{OutputFormat::kJson, OutputFormat::kEdl,
                                       OutputFormat::kFfmetadata}));
  EXPECT_EQ(parsed.value->outputDirectory, "out");
}

TEST(CutOptionsTest, SetKeepsNegativeValuesAsGiven) {
  const ParsedCommandLine parsed = Parse({"--set", "4=-1", "a.wav"});
  ASSERT_TRUE(parsed.value) << parsed.error;
  EXPECT_EQ(parsed.value->settings.at(0).value, -1);
}

// Every name reaches the filter as its id; ids are still taken as they are,
// also those no parameter is named for.
TEST(CutOptionsTest, SetTakesParametersByNameOrId) {
  struct Case {
    std::string_view spelled;
    AnalyzerSetting setting;
  };
  for (const Case& c :
       {Case{"state-smoothing-span=9", {1, 9}}, Case{"setting-2=6", {2, 6}},
        Case{"block-length=1", {3, 1}}, Case{"ratio-centre=14", {4, 14}},
        Case{"setting-5=2", {5, 2}}, Case{"setting-6=8", {6, 8}}, Case{"variant=4", {7, 4}},
        Case{"analysis=1", {9, 1}}, Case{"mode=11", {10, 11}}, Case{"length-class=16", {103, 16}},
        Case{"length-limit-override=1", {104, 1}}, Case{"4=14", {4, 14}}, Case{"+4=14", {4, 14}},
        Case{"250=3", {250, 3}}}) {
    const ParsedCommandLine parsed = Parse({"--set", c.spelled, "a.ts"});
    ASSERT_TRUE(parsed.value) << c.spelled << ": " << parsed.error;
    EXPECT_EQ(parsed.value->settings, std::vector{c.setting}) << c.spelled;
  }
  const ParsedCommandLine named = Parse({"--set", "mode=11", "a.ts"});
  ASSERT_TRUE(named.value) << named.error;
  EXPECT_EQ(named.value->mode, 11);
}

TEST(CutOptionsTest, HelpListsEveryParameterName) {
  const std::string help = HelpText();
  for (const AnalyzerParameterRow& parameter : kAnalyzerParameters) {
    EXPECT_NE(help.find(std::string(parameter.name) + " (" + std::to_string(parameter.id) +
                        "): " + std::string(parameter.values)),
              std::string::npos)
        << parameter.name;
  }
}

TEST(CutOptionsTest, TheLastSetOfTheModeIsTheModeThatRuns) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::int32_t mode;
  };
  for (const Case& c : {Case{{"a.ts"}, 10}, Case{{"--set", "10=11", "a.ts"}, 11},
                        Case{{"--set", "10=11", "--mode", "10", "a.ts"}, 11},
                        Case{{"--mode", "11", "--set", "10=10", "a.ts"}, 10},
                        Case{{"--set", "10=10", "--set", "10=11", "a.ts"}, 11},
                        Case{{"--set", "9=1", "--mode", "11", "a.ts"}, 11}}) {
    const ParsedCommandLine parsed = Parse(c.arguments);
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_EQ(parsed.value->mode, c.mode);
  }
  // The settings still reach the filter in their order.
  const ParsedCommandLine parsed = Parse({"--set", "7=1", "--set", "10=11", "a.ts"});
  ASSERT_TRUE(parsed.value) << parsed.error;
  ASSERT_EQ(parsed.value->settings.size(), 2u);
  EXPECT_EQ(parsed.value->settings[1].id, 10);
}

TEST(CutOptionsTest, StartOffsetsTheFilterCanHoldAreAccepted) {
  for (const std::string_view seconds :
       {"0", "-2.5", "214748364.7", "214748364.75", "-214748364.8", "-214748364.85"}) {
    const ParsedCommandLine parsed = Parse({"--start-offset", seconds, "a.ts"});
    ASSERT_TRUE(parsed.value) << seconds << ": " << parsed.error;
  }
}

TEST(CutOptionsTest, DashIsStandardInputAndStandardOutput) {
  const ParsedCommandLine parsed = Parse({"-o", "out.json", "-o", "-", "-"});
  ASSERT_TRUE(parsed.value) << parsed.error;
  EXPECT_EQ(parsed.value->inputs, std::vector<std::string>{"-"});
  EXPECT_FALSE(parsed.value->outputFile);
}

TEST(CutOptionsTest, HelpAndVersionNeedNoInput) {
  for (const std::string_view flag : {"--help", "-h", "--version", "-V"}) {
    const ParsedCommandLine parsed = Parse({flag});
    ASSERT_TRUE(parsed.value) << flag << ": " << parsed.error;
    EXPECT_TRUE(parsed.value->showHelp || parsed.value->showVersion) << flag;
  }
}

// The help text of one option: from its line to the next option's.
std::string HelpParagraph(const std::string& help, const std::string& option) {
  const std::size_t start = help.find("\n    " + option);
  if (start == std::string::npos) {
    return {};
  }
  const std::size_t end = help.find("\n    -", start + 1);
  return help.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(CutOptionsTest, HelpNamesEveryFormatAndItsOutputDirectorySuffix) {
  const std::string help = HelpText();
  const std::string formatOption = HelpParagraph(help, "-f, --format FORMAT");
  const std::string outputDirectory = HelpParagraph(help, "--output-dir DIR");
  ASSERT_FALSE(formatOption.empty());
  ASSERT_FALSE(outputDirectory.empty());
  for (int i = static_cast<int>(OutputFormat::kJson); i <= static_cast<int>(OutputFormat::kSvg);
       ++i) {
    const auto format = static_cast<OutputFormat>(i);
    const std::string name(FormatName(format));
    const std::string suffix(FormatSuffix(format));
    ASSERT_FALSE(name.empty()) << i;
    const ParsedCommandLine parsed = Parse({"--format", name, "rec.ts"});
    ASSERT_TRUE(parsed.value) << name << ": " << parsed.error;
    EXPECT_EQ(parsed.value->formats, std::vector<OutputFormat>{format}) << name;
    EXPECT_NE(formatOption.find(" " + name), std::string::npos) << name << " in " << formatOption;
    EXPECT_NE(outputDirectory.find(" " + suffix), std::string::npos)
        << suffix << " in " << outputDirectory;
  }
}

struct BadCommandLine {
  std::vector<std::string_view> arguments;
  std::string expectedError;
};

void PrintTo(const BadCommandLine& c, std::ostream* out) {
  *out << '"';
  for (const std::string_view argument : c.arguments) {
    *out << argument << ' ';
  }
  *out << '"';
}

class CutOptionsErrorTest : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(CutOptionsErrorTest, SaysWhatIsWrong) {
  const ParsedCommandLine parsed = Parse(GetParam().arguments);
  EXPECT_FALSE(parsed.value);
  EXPECT_EQ(parsed.error, GetParam().expectedError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutOptionsErrorTest,
    ::testing::Values(
        BadCommandLine{{}, "no input file given (see --help)"},
        BadCommandLine{{"--frobnicate", "a.ts"}, "unknown option '--frobnicate' (see --help)"},
        BadCommandLine{{"-x", "a.ts"}, "unknown option '-x' (see --help)"},
        BadCommandLine{{"a.ts", "--mode"}, "option --mode needs a value"},
        BadCommandLine{{"--mode", "12", "a.ts"}, "--mode must be 10 or 11, not '12'"},
        BadCommandLine{{"--set", "7", "a.ts"},
                       "--set needs NAME=VALUE: a parameter's name or id, and a whole number, "
                       "not '7'"},
        BadCommandLine{{"--set", "7=x", "a.ts"},
                       "--set needs NAME=VALUE: a parameter's name or id, and a whole number, "
                       "not '7=x'"},
        BadCommandLine{{"--set", "1=99999999999", "a.ts"},
                       "--set needs NAME=VALUE: a parameter's name or id, and a whole number, "
                       "not '1=99999999999'"},
        BadCommandLine{{"--set", "ratio-center=14", "a.ts"},
                       "--set needs NAME=VALUE: a parameter's name or id, and a whole number, "
                       "not 'ratio-center=14'"},
        BadCommandLine{{"--set", "mode=12", "a.ts"},
                       "--set mode=12: the mode (parameter 10) must be 10 or 11; the filter "
                       "analyses nothing in any other"},
        BadCommandLine{{"--start-offset", "soon", "a.ts"},
                       "--start-offset needs a number of seconds, not 'soon'"},
        BadCommandLine{{"--start-offset", "nan", "a.ts"},
                       "--start-offset needs a number of seconds, not 'nan'"},
        BadCommandLine{{"--start-offset", "214748365", "a.ts"},
                       "--start-offset must be from -214748364.8 to 214748364.7 seconds, not "
                       "'214748365'"},
        BadCommandLine{{"--start-offset", "214748364.8", "a.ts"},
                       "--start-offset must be from -214748364.8 to 214748364.7 seconds, not "
                       "'214748364.8'"},
        BadCommandLine{{"--start-offset", "-214748364.9", "a.ts"},
                       "--start-offset must be from -214748364.8 to 214748364.7 seconds, not "
                       "'-214748364.9'"},
        BadCommandLine{{"--start-offset", "9e11", "a.ts"},
                       "--start-offset must be from -214748364.8 to 214748364.7 seconds, not "
                       "'9e11'"},
        BadCommandLine{{"--start-offset", "-1e300", "a.ts"},
                       "--start-offset must be from -214748364.8 to 214748364.7 seconds, not "
                       "'-1e300'"},
        BadCommandLine{{"--set", "9=0", "a.ts"},
                       "--set 9=0: parameter 9 would switch the analysis off, so nothing would "
                       "be analysed"},
        BadCommandLine{{"--set", "9=2", "a.ts"},
                       "--set 9=2: parameter 9 would switch the analysis off, so nothing would "
                       "be analysed"},
        BadCommandLine{{"--set", "10=12", "a.ts"},
                       "--set 10=12: the mode (parameter 10) must be 10 or 11; the filter "
                       "analyses nothing in any other"},
        BadCommandLine{{"--set", "10=0", "a.ts"},
                       "--set 10=0: the mode (parameter 10) must be 10 or 11; the filter "
                       "analyses nothing in any other"},
        BadCommandLine{{"-", "-"}, "standard input (-) can be read only once"},
        BadCommandLine{{"--output-dir", "d", "-"},
                       "standard input (-) has no name for result files in --output-dir; use -o "
                       "FILE"},
        BadCommandLine{
            {"--format", "xml", "a.ts"},
            "unknown format 'xml' for --format (json, edl, ffmetadata, csv, txt, marks or svg)"},
        BadCommandLine{{"--edl-action", "5", "a.ts"}, "--edl-action must be 0, 1, 2 or 3, not '5'"},
        BadCommandLine{{"-j", "0", "a.ts"}, "-j must be a whole number from 1 to 256, not '0'"},
        BadCommandLine{{"--jobs", "2x", "a.ts"},
                       "--jobs must be a whole number from 1 to 256, not '2x'"},
        BadCommandLine{{"--decode-threads", "0", "a.ts"},
                       "--decode-threads must be a whole number from 1 to 256, not '0'"},
        BadCommandLine{{"--audio-stream", "-1", "a.ts"},
                       "--audio-stream needs a stream index (0, 1, ...), not '-1'"},
        BadCommandLine{
            {"--buffer-ms", "0", "a.ts"},
            "--buffer-ms must be a whole number of milliseconds from 1 to 10000, not '0'"},
        BadCommandLine{{"-q", "-v", "a.ts"}, "-q and -v cannot be used together"},
        BadCommandLine{
            {"--verify-without", "gaps,", "a.ts"},
            "--verify-without takes cues from gaps, cuts, rhythm, filter, loudness, stereo, "
            "spectrum, recurrence, repetition, not 'gaps,'"},
        BadCommandLine{
            {"--verify-without", "loud", "a.ts"},
            "--verify-without takes cues from gaps, cuts, rhythm, filter, loudness, stereo, "
            "spectrum, recurrence, repetition, not 'loud'"},
        BadCommandLine{{"-o", "x", "--output-dir", "d", "a.ts"},
                       "-o and --output-dir cannot be used together"},
        BadCommandLine{
            {"--format", "json,csv", "a.ts"},
            "several formats need --output-dir or --sidecar (one file per input and format)"},
        BadCommandLine{{"--sidecar", "-o", "x.edl", "a.ts"},
                       "--sidecar cannot be used with -o or --output-dir"},
        BadCommandLine{{"--sidecar", "--output-dir", "d", "a.ts"},
                       "--sidecar cannot be used with -o or --output-dir"},
        BadCommandLine{{"--force", "a.ts"}, "--force only applies to --sidecar"},
        BadCommandLine{{"--sidecar", "-"},
                       "--sidecar needs recordings in files, not standard input"},
        BadCommandLine{{"--format", "edl", "a.ts", "b.ts"},
                       "--format edl with several inputs needs --output-dir (one file per input)"},
        BadCommandLine{
            {"--format", "ffmetadata", "-o", "c.txt", "a.ts", "b.ts"},
            "--format ffmetadata with several inputs needs --output-dir (one file per input)"},
        BadCommandLine{{"--cut", "out.ts", "a.ts", "b.ts"},
                       "--cut and --chapters-into write one file for one input; --sidecar writes "
                       "one beside each recording"},
        BadCommandLine{{"--chapters-into", "out.mkv", "-"},
                       "--cut and --chapters-into read the recording twice, so it must be a "
                       "file, not standard input"},
        BadCommandLine{{"--cut=out.ts", "--sidecar", "a.ts"},
                       "--cut takes no file with --sidecar, which writes it beside the recording"},
        BadCommandLine{{"--cut", "", "a.ts"}, "--cut needs a file name"},
        BadCommandLine{{"a.ts", "--cut"}, "option --cut needs a value"}));

// --cut and --chapters-into name their file, except with --sidecar
// (wherever it stands), which puts the files beside each recording.
TEST(CutOptionsTest, RemuxedRecordingsTakeAFileUnlessBesideTheRecording) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::vector<std::string> inputs;
    std::optional<std::string> cutFile;
    bool chaptersInto;
    std::optional<std::string> chaptersFile;
  };
  const std::vector<Case> cases = {
      {{"--cut", "out.ts", "a.ts"}, {"a.ts"}, "out.ts", false, std::nullopt},
      {{"--cut=out.mkv", "--chapters-into", "c.mkv", "a.ts"}, {"a.ts"}, "out.mkv", true, "c.mkv"},
      {{"--cut", "--sidecar", "a.ts", "b.ts"}, {"a.ts", "b.ts"}, std::nullopt, false, std::nullopt},
      {{"--sidecar", "--chapters-into", "--cut", "a.ts"},
       {"a.ts"},
       std::nullopt,
       true,
       std::nullopt},
      // After "--" a name that looks like --sidecar is an input.
      {{"--cut", "out.ts", "--", "--sidecar"}, {"--sidecar"}, "out.ts", false, std::nullopt},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_TRUE(parsed.value->cut);
    EXPECT_EQ(parsed.value->inputs, c.inputs);
    EXPECT_EQ(parsed.value->cutFile, c.cutFile);
    EXPECT_EQ(parsed.value->chaptersInto, c.chaptersInto);
    EXPECT_EQ(parsed.value->chaptersFile, c.chaptersFile);
  }
}

TEST(CutOptionsTest, SidecarWritesEditListsUnlessToldOtherwise) {
  const std::vector<std::string_view> plain = {"--sidecar", "a.ts", "b.mkv"};
  const ParsedCommandLine parsed = ParseCommandLine(plain);
  ASSERT_TRUE(parsed.value) << parsed.error;
  EXPECT_TRUE(parsed.value->sidecar);
  EXPECT_FALSE(parsed.value->force);
  EXPECT_EQ(parsed.value->formats, std::vector<OutputFormat>{OutputFormat::kEdl});

  const std::vector<std::string_view> chosen = {"--format", "txt,svg", "--sidecar", "--force",
                                                "a.ts"};
  const ParsedCommandLine withFormats = ParseCommandLine(chosen);
  ASSERT_TRUE(withFormats.value) << withFormats.error;
  EXPECT_TRUE(withFormats.value->force);
  EXPECT_EQ(withFormats.value->formats,
            (std::vector<OutputFormat>{OutputFormat::kFrameList, OutputFormat::kSvg}));
}

}  // namespace
}  // namespace tessaly::cut
