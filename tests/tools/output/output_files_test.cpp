// SPDX-License-Identifier: MIT
#include "tools/output/output_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/temporary_directory.h"
#include "tests/tools/fifo_reader.h"
#include "tests/tools/outcome_assertion.h"

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;
using test::Passed;
using test::TemporaryDirectory;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Outcome WriteOne(const fs::path& path, const std::string& contents) {
  OutputFiles files;
  files.Add(path.string(), contents);
  return files.Commit();
}

TEST(OutputFilesTest, NewFileGetsTheUmaskModeAndNoTemporaryStays) {
  const TemporaryDirectory directory;
  const mode_t mask = ::umask(027);
  const Outcome written = WriteOne(directory.Path() / "x.json", "{}\n");
  ::umask(mask);
  ASSERT_TRUE(Passed(written));
  EXPECT_EQ(ReadFile(directory.Path() / "x.json"), "{}\n");
  EXPECT_EQ(ModeOf(directory.Path() / "x.json") & 07777, 0640u);
  EXPECT_EQ(Entries(directory.Path()), std::vector<std::string>{"x.json"});
}

TEST(OutputFilesTest, ReplacedFileKeepsItsMode) {
  const TemporaryDirectory directory;
  const fs::path target = directory.Write("x.json", "old contents, longer than the new\n");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_TRUE(Passed(WriteOne(target, "new\n")));
  EXPECT_EQ(ReadFile(target), "new\n");
  EXPECT_EQ(ModeOf(target) & 07777, 0600u);
  EXPECT_TRUE(S_ISREG(ModeOf(target)));
}

TEST(OutputFilesTest, ReplacedFileKeepsItsOwnerWhenWeMay) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to another owner";
  }
  const TemporaryDirectory directory;
  const fs::path target = directory.Write("x.json", "old\n");
  ASSERT_EQ(::chown(target.c_str(), 12345, 23456), 0);
  ASSERT_TRUE(Passed(WriteOne(target, "new\n")));
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 12345u);
  EXPECT_EQ(status.st_gid, 23456u);
}

TEST(OutputFilesTest, SymbolicLinksAreFollowedToTheirTarget) {
  const TemporaryDirectory directory;
  const fs::path target = directory.Write("target.json", "old\n");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  fs::create_directory(directory.Path() / "links");
  fs::create_symlink("../target.json", directory.Path() / "links" / "relative");
  fs::create_symlink(directory.Path() / "links" / "relative", directory.Path() / "chain");
  ASSERT_TRUE(Passed(WriteOne(directory.Path() / "chain", "through the chain\n")));
  EXPECT_EQ(ReadFile(target), "through the chain\n");
  EXPECT_EQ(ModeOf(target) & 07777, 0600u);
  EXPECT_TRUE(S_ISLNK(ModeOf(directory.Path() / "chain")));
  EXPECT_TRUE(S_ISLNK(ModeOf(directory.Path() / "links" / "relative")));

  // A dangling link creates its target, as writing through it would.
  fs::create_symlink("made.json", directory.Path() / "dangling");
  ASSERT_TRUE(Passed(WriteOne(directory.Path() / "dangling", "made\n")));
  EXPECT_EQ(ReadFile(directory.Path() / "made.json"), "made\n");
  EXPECT_TRUE(S_ISLNK(ModeOf(directory.Path() / "dangling")));

  fs::create_symlink("loop", directory.Path() / "loop");
  const Outcome looped = WriteOne(directory.Path() / "loop", "x");
  EXPECT_FALSE(looped);
  EXPECT_EQ(looped.error,
            "cannot write " + (directory.Path() / "loop").string() + ": " + std::strerror(ELOOP));
}

TEST(OutputFilesTest, APlantedPartFileOrLinkIsNeverOpened) {
  const TemporaryDirectory directory;
  const fs::path victim = directory.Write("victim", "precious\n");
  fs::create_symlink(victim, directory.Path() / "x.json.part");
  const fs::path planted = directory.Write("x.json.tmp", "planted\n");
  ASSERT_TRUE(Passed(WriteOne(directory.Path() / "x.json", "result\n")));
  EXPECT_EQ(ReadFile(victim), "precious\n");
  EXPECT_EQ(ReadFile(planted), "planted\n");
  EXPECT_EQ(ReadFile(directory.Path() / "x.json"), "result\n");
  EXPECT_EQ(Entries(directory.Path()),
            (std::vector<std::string>{"victim", "x.json", "x.json.part", "x.json.tmp"}));
}

TEST(OutputFilesTest, AFifoIsWrittenDirectlyAndStaysAFifo) {
  const TemporaryDirectory directory;
  const fs::path fifo = directory.Path() / "results";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::FifoReader reader(fifo);
  const Outcome written = WriteOne(fifo, "through the pipe\n");
  const std::string received = reader.Finish();
  EXPECT_TRUE(Passed(written));
  EXPECT_EQ(received, "through the pipe\n");
  EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
  EXPECT_EQ(Entries(directory.Path()), std::vector<std::string>{"results"});
}

TEST(OutputFilesTest, ADeviceErrorIsAnErrorNamingTheDevice) {
  if (!fs::is_character_file("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  const Outcome full = WriteOne("/dev/full", "result\n");
  EXPECT_FALSE(full);
  EXPECT_EQ(full.error, std::string("cannot write /dev/full: ") + std::strerror(ENOSPC));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  ASSERT_TRUE(Passed(WriteOne("/dev/null", "result\n")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(OutputFilesTest, OneFailureCommitsNothing) {
  const TemporaryDirectory directory;
  const fs::path kept = directory.Write("rec.json", "the earlier result\n");
  const std::string unwritable = (directory.Path() / "missing" / "rec.edl").string();
  OutputFiles files;
  files.Add(kept.string(), "new json\n");
  files.Add((directory.Path() / "rec.csv").string(), "new csv\n");
  files.Add(unwritable, "new edl\n");
  const Outcome committed = files.Commit();
  EXPECT_FALSE(committed);
  EXPECT_EQ(committed.error, "cannot write " + unwritable + ": " + std::strerror(ENOENT));
  EXPECT_EQ(ReadFile(kept), "the earlier result\n");
  EXPECT_EQ(Entries(directory.Path()), std::vector<std::string>{"rec.json"});

  // A device that fails after the regular files are ready takes them back too.
  if (fs::is_character_file("/dev/full")) {
    files.Add(kept.string(), "new json\n");
    files.Add("/dev/full", "new edl\n");
    EXPECT_FALSE(files.Commit());
    EXPECT_EQ(ReadFile(kept), "the earlier result\n");
    EXPECT_EQ(Entries(directory.Path()), std::vector<std::string>{"rec.json"});
  }
}

TEST(OutputFilesTest, ADirectoryIsNotReplaced) {
  const TemporaryDirectory directory;
  fs::create_directory(directory.Path() / "out");
  const Outcome refused = WriteOne(directory.Path() / "out", "x");
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error,
            "cannot write " + (directory.Path() / "out").string() + ": " + std::strerror(EISDIR));
  EXPECT_TRUE(fs::is_directory(directory.Path() / "out"));
}

TEST(OutputFilesTest, CommitEmptiesTheQueue) {
  const TemporaryDirectory directory;
  OutputFiles files;
  files.Add((directory.Path() / "a").string(), "a");
  ASSERT_TRUE(Passed(files.Commit()));
  fs::remove(directory.Path() / "a");
  ASSERT_TRUE(Passed(files.Commit()));
  EXPECT_FALSE(fs::exists(directory.Path() / "a"));
}

// Files that are only ever replaced (those beside a recording): a link is
// replaced by the new file and its target left alone; anything else that
// is not a regular file fails the commit before it is opened.
TEST(OutputFilesTest, RegularOnlyReplacesLinksAndRefusesTheRest) {
  const TemporaryDirectory directory;
  const fs::path target = directory.Write("target", "precious\n");
  fs::create_symlink(target, directory.Path() / "link.edl");
  fs::create_symlink(directory.Path() / "missing", directory.Path() / "dangling.edl");
  const fs::path kept = directory.Write("kept.edl", "old\n");
  ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
  OutputFiles files;
  for (const char* name : {"link.edl", "dangling.edl", "kept.edl"}) {
    files.AddRegularOnly((directory.Path() / name).string(), "new\n");
  }
  ASSERT_TRUE(Passed(files.Commit()));
  EXPECT_EQ(ReadFile(target), "precious\n");
  EXPECT_FALSE(fs::exists(directory.Path() / "missing"));
  for (const char* name : {"link.edl", "dangling.edl", "kept.edl"}) {
    EXPECT_TRUE(S_ISREG(ModeOf(directory.Path() / name))) << name;
    EXPECT_EQ(ReadFile(directory.Path() / name), "new\n") << name;
  }
  EXPECT_EQ(ModeOf(kept) & 07777, 0600u);

  const fs::path fifo = directory.Path() / "fifo.edl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  files.AddRegularOnly((directory.Path() / "first.edl").string(), "x");
  files.AddRegularOnly(fifo.string(), "x");
  const Outcome refused = files.Commit();
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error, "cannot write " + fifo.string() + ": it is a FIFO, not a regular file");
  EXPECT_FALSE(fs::exists(directory.Path() / "first.edl")) << "nothing of the commit";
}

}  // namespace
}  // namespace tessaly::cut
