// SPDX-License-Identifier: MIT
// tessaly-cut over a library of recordings: folders walked, recordings with
// current sidecars skipped, and what makes them due again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/support/temporary_directory.h"
#include "tests/tools/result_parsers.h"
#include "tests/tools/tessaly-cut/cut_program.h"

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::TemporaryDirectory;

TEST(LibraryProgramTest, SkipsRecordingsWhoseSidecarsAreCurrent) {
  const TemporaryDirectory library;
  fs::create_directories(library.Path() / "Series");
  const fs::path first = library.Path() / "News.wav";
  const fs::path second = library.Path() / "Series" / "Episode 1.wav";
  fs::copy_file(DemoRecording(), first);
  fs::copy_file(DemoRecording(), second);

  const ProgramRun flat = Cut({"--sidecar", library.Path().string()});
  ASSERT_EQ(flat.exitCode, 0) << flat.err;
  EXPECT_TRUE(fs::exists(library.Path() / "News.edl"));
  EXPECT_FALSE(fs::exists(library.Path() / "Series" / "Episode 1.edl")) << "without --recursive";

  const ProgramRun walked = Cut({"--sidecar", "--recursive", "-v", library.Path().string()});
  ASSERT_EQ(walked.exitCode, 0) << walked.err;
  EXPECT_TRUE(Contains(walked.err, first.string() + ": sidecars are current, skipped"))
      << walked.err;
  EXPECT_TRUE(Contains(walked.err, "1 of 2 recordings skipped")) << walked.err;
  ASSERT_TRUE(fs::exists(library.Path() / "Series" / "Episode 1.edl"));
  const std::string written = ReadFile(library.Path() / "Series" / "Episode 1.edl");

  // Each change that makes the sidecars stale, and what the next run says.
  struct Due {
    const char* why;
    std::vector<std::string> options;
    void (*change)(const fs::path&);
  };
  const std::vector<Due> dues = {
      {"nothing changed", {}, [](const fs::path&) {}},
      {"the recording was rewritten",
       {},
       [](const fs::path& recording) {
         fs::last_write_time(recording, fs::last_write_time(recording) + std::chrono::seconds(5));
       }},
      {"another EDL action", {"--edl-action", "0"}, [](const fs::path&) {}},
      {"a parameter set", {"--set", "ratio-centre=14"}, [](const fs::path&) {}},
      {"forced", {"--force"}, [](const fs::path&) {}},
  };
  for (const Due& due : dues) {
    due.change(second);
    std::vector<std::string> arguments = {"--sidecar", "-r", "-v"};
    arguments.insert(arguments.end(), due.options.begin(), due.options.end());
    arguments.push_back(library.Path().string());
    const ProgramRun run = Cut(arguments);
    ASSERT_EQ(run.exitCode, 0) << due.why << ": " << run.err;
    const bool skipped = Contains(run.err, second.string() + ": sidecars are current, skipped");
    EXPECT_EQ(skipped, std::string(due.why) == "nothing changed") << due.why << ": " << run.err;
    // A run with other options makes the sidecars current for those.
    if (!due.options.empty() && std::string(due.why) != "forced") {
      const ProgramRun again = Cut(arguments);
      EXPECT_TRUE(Contains(again.err, second.string() + ": sidecars are current, skipped"))
          << due.why << ": " << again.err;
    }
  }
  EXPECT_FALSE(ReadFile(library.Path() / "Series" / "Episode 1.edl").empty());
  EXPECT_FALSE(written.empty());
}

TEST(LibraryProgramTest, AnotherProgramsEditListIsRefusedWithAWayToHandItOver) {
  const TemporaryDirectory library;
  fs::copy_file(DemoRecording(), library.Path() / "Film.wav");
  const fs::path foreign = library.Write("Film.edl", "12.0 40.0 3\n");
  const ProgramRun refused = Cut({"--sidecar", library.Path().string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(Contains(refused.err, foreign.string() +
                                        " exists and was not written by tessaly-cut (to let "
                                        "tessaly-cut take it over, move it aside or run once "
                                        "with --force)"))
      << refused.err;
  EXPECT_EQ(ReadFile(foreign), "12.0 40.0 3\n");
  const ProgramRun taken = Cut({"--sidecar", "--force", library.Path().string()});
  EXPECT_EQ(taken.exitCode, 0) << taken.err;
  EXPECT_EQ(test::ParseEdl(ReadFile(foreign)).value().size(), 1u);
  const ProgramRun mine = Cut({"--sidecar", "-v", library.Path().string()});
  EXPECT_TRUE(Contains(mine.err, "sidecars are current, skipped")) << mine.err;
}

TEST(LibraryProgramTest, AFolderWithoutRecordingsOrWithoutSidecarIsRefused) {
  const TemporaryDirectory library;
  library.Write("notes.txt", "x");
  const ProgramRun empty = Cut({"--sidecar", library.Path().string()});
  EXPECT_EQ(empty.exitCode, 2);
  EXPECT_TRUE(Contains(empty.err, library.Path().string() + ": no recordings in the folder"))
      << empty.err;
  const ProgramRun recursive = Cut({"--recursive", library.Path().string()});
  EXPECT_EQ(recursive.exitCode, 2);
  EXPECT_TRUE(Contains(recursive.err, "--recursive only applies to folders given with --sidecar"))
      << recursive.err;
}

}  // namespace
}  // namespace tessaly::cut
