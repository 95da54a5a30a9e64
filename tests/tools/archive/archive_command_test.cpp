// SPDX-License-Identifier: MIT
#include "tools/tessaly-archive/archive_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"
#include "tools/archive/archive_file.h"
#include "tools/archive/recording_store.h"

namespace tessaly::archive {
namespace {

struct Ran {
  int code = 0;
  std::string out, err;
};

Ran Command(const std::vector<std::string_view>& arguments) {
  std::ostringstream out, err;
  const int code = RunArchiveCommand(arguments, out, err);
  return {code, out.str(), err.str()};
}

// Two recordings sharing one spot, aired at 100 s in the first and 40 s in
// the second, in an archive of the test's own (tests run side by side).
std::string TwoRecordings(const test::TemporaryDirectory& directory) {
  const std::string path = (directory.Path() / "archive_command.sqlite").string();
  auto file = ArchiveFile::Open(path, {});
  EXPECT_TRUE(file) << file.error;
  const std::vector<std::uint32_t> words(1000, 0x1234u);
  const auto first =
      AddRecording(*file.value, {{"monday.ts", 10, 1}, 1800.0, "Channel"}, words, 0.016, {});
  EXPECT_TRUE(first) << first.error;
  const std::vector<AiringPair> pairs = {
      {40.0, 70.0, *first.value, 100.0, 130.0, AiringKind::kSpot}};
  EXPECT_TRUE(AddRecording(*file.value, {{"tuesday.ts", 20, 2}, 3600.0, std::nullopt}, words, 0.016,
                           pairs));
  return path;
}

TEST(ArchiveCommand, ListsShowsForgetsVacuumsAndChecks) {
  const test::TemporaryDirectory directory;
  const std::string path = TwoRecordings(directory);
  const Ran listed = Command({path, "list"});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_NE(listed.out.find("monday.ts\t0.50 h\t1 spots\tChannel"), std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("tuesday.ts\t1.00 h\t1 spots"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("2 recordings, 1.50 h"), std::string::npos) << listed.out;

  const Ran shown = Command({path, "show", "1"});
  EXPECT_EQ(shown.code, 0) << shown.err;
  EXPECT_EQ(shown.out, "monday.ts\t100.00\t130.00\tspot\ntuesday.ts\t40.00\t70.00\tspot\n");

  EXPECT_EQ(Command({path, "check"}).out, "ok\n");
  EXPECT_EQ(Command({path, "forget", "monday.ts"}).code, 0);
  EXPECT_EQ(Command({path, "show", "1"}).out, "tuesday.ts\t40.00\t70.00\tspot\n");
  EXPECT_EQ(Command({path, "vacuum"}).code, 0);
  EXPECT_NE(Command({path, "list"}).out.find("1 recordings, 1.00 h"), std::string::npos);
}

struct Answer {
  std::vector<std::string_view> arguments;
  const char* starts;
};

TEST(ArchiveCommand, HelpAndVersionNeedNoArchive) {
  const std::vector<Answer> cases = {
      {{"--version"}, "tessaly-archive "},
      {{"-V"}, "tessaly-archive "},
      {{"--help"}, "NAME\n"},
      {{"-h"}, "NAME\n"},
  };
  for (const Answer& c : cases) {
    const Ran ran = Command(c.arguments);
    EXPECT_EQ(ran.code, 0) << c.arguments[0];
    EXPECT_EQ(ran.out.rfind(c.starts, 0), 0u) << ran.out;
    EXPECT_EQ(ran.err, "");
  }
  EXPECT_NE(Command({"--version"}).out.find("\nSQLite 3."), std::string::npos);
}

struct Misuse {
  std::vector<std::string_view> arguments;
  const char* says;
};

TEST(ArchiveCommand, MisuseSaysWhatIsWrongAndChangesNothing) {
  const test::TemporaryDirectory directory;
  const std::string path = TwoRecordings(directory);
  const std::string missing = path + ".none";
  const std::vector<Misuse> cases = {
      {{path}, "usage:"},
      {{path, "drop"}, "usage:"},
      {{path, "show"}, "usage:"},
      {{path, "show", "x1"}, "a spot's number"},
      {{path, "show", "99"}, "no spot 99"},
      {{path, "forget", "friday.ts"}, "no recording named friday.ts"},
      {{missing, "list"}, "does not exist"},
  };
  for (const Misuse& c : cases) {
    const Ran ran = Command(c.arguments);
    EXPECT_NE(ran.code, 0) << c.says;
    EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_NE(Command({path, "list"}).out.find("2 recordings"), std::string::npos);
}

}  // namespace
}  // namespace tessaly::archive
