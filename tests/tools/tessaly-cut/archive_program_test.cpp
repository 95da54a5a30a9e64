// SPDX-License-Identifier: MIT
// tessaly-cut --archive as a user runs it: parts of the demo recording that
// share its break, matched against each other whatever --jobs, added once,
// and a file that is not an archive refused before any work.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"
#include "tests/tools/tessaly-cut/cut_program.h"

namespace tessaly::cut {
namespace {

using test::ProgramRun;
using test::TemporaryDirectory;

// Two recordings cut from the demo, sharing its break (190 to 310 s) and a
// little programme on either side.
struct TwoRecordings {
  TemporaryDirectory directory;
  std::filesystem::path first = directory.Path() / "monday.wav";
  std::filesystem::path second = directory.Path() / "tuesday.wav";
};

TEST(ArchiveProgramTest, ARunMatchesItsInputsAlikeWhateverTheJobsAndAddsEachOnce) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the recordings are cut with the ffmpeg program";
  }
  TwoRecordings two;
  ASSERT_TRUE(test::Transcode(DemoRecording(), {"-t", "330"}, two.first));
  ASSERT_TRUE(test::Transcode(DemoRecording(), {"-ss", "170"}, two.second));
  const std::string one = (two.directory.Path() / "one.sqlite").string();
  const std::string parallel = (two.directory.Path() / "parallel.sqlite").string();
  const ProgramRun serial = Cut({"-q", "--archive", one, two.first.string(), two.second.string()});
  ASSERT_EQ(serial.exitCode, 0) << serial.err;
  const ProgramRun jobs =
      Cut({"-q", "--jobs", "2", "--archive", parallel, two.first.string(), two.second.string()});
  ASSERT_EQ(jobs.exitCode, 0) << jobs.err;
  EXPECT_EQ(serial.out, jobs.out);
  EXPECT_NE(serial.out.find("\"verification\": {\"applied\": true"), std::string::npos);

  const ProgramRun listed = test::RunProgram({TESSALY_ARCHIVE_PROGRAM, one, "list"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("monday.wav"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("tuesday.wav"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("2 recordings"), std::string::npos) << listed.out;
  // Again: matched against what is archived, not against itself, and not added twice.
  const ProgramRun again = Cut({"-q", "--archive", one, two.first.string()});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(test::RunProgram({TESSALY_ARCHIVE_PROGRAM, one, "list"}).out.find("2 recordings"),
            std::string::npos);
  EXPECT_EQ(test::RunProgram({TESSALY_ARCHIVE_PROGRAM, one, "check"}).out, "ok\n");
}

// The archive keeps the channel a recording came from: the transport
// stream's service name, or --channel where it is given.
TEST(ArchiveProgramTest, EachRecordingIsArchivedWithItsChannel) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the recordings are made with the ffmpeg program";
  }
  TemporaryDirectory directory;
  const auto named = directory.Path() / "news.ts";
  const auto plain = directory.Path() / "film.wav";
  ASSERT_TRUE(test::Transcode(
      DemoRecording(),
      {"-t", "60", "-c:a", "mp2", "-metadata", "service_name=Channel Nine", "-f", "mpegts"},
      named));
  ASSERT_TRUE(test::Transcode(DemoRecording(), {"-t", "60"}, plain));
  const std::string archive = (directory.Path() / "a.sqlite").string();
  ASSERT_EQ(Cut({"-q", "--archive", archive, named.string()}).exitCode, 0);
  ASSERT_EQ(Cut({"-q", "--archive", archive, "--channel", "Told", plain.string()}).exitCode, 0);
  const ProgramRun listed = test::RunProgram({TESSALY_ARCHIVE_PROGRAM, archive, "list"});
  EXPECT_NE(listed.out.find("news.ts\t0.02 h\t0 spots\tChannel Nine\n"), std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("film.wav\t0.02 h\t0 spots\tTold\n"), std::string::npos) << listed.out;
}

TEST(ArchiveProgramTest, AFileThatIsNotAnArchiveIsRefusedBeforeAnyWork) {
  TemporaryDirectory directory;
  const auto notes = directory.Path() / "notes.txt";
  { std::ofstream(notes) << "not an archive\n"; }
  const ProgramRun run = Cut({"-q", "--archive", notes.string(), DemoRecording().string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("archive " + notes.string() + ": is not an SQLite database"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(notes), "not an archive\n");
}

}  // namespace
}  // namespace tessaly::cut
