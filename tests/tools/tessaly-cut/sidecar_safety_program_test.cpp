// SPDX-License-Identifier: MIT
// tessaly-cut --sidecar in folders where others can write: what sits where
// the ledger or a sidecar should be, runs side by side, names of any bytes,
// and a ledger this user may not read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>

#include "tests/support/special_files.h"
#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::TemporaryDirectory;

const std::string kCut = TESSALY_CUT_PROGRAM;
constexpr const char* kLedger = ".tessaly-cut-sidecars";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Loud two-tone audio without a break, one second long.
fs::path Tone(const fs::path& path) {
  test::WriteWav(path, 48000, 2, test::TestSignal(48000, 2, 48000));
  return path;
}

// tessaly-cut with `arguments`. Should it block on the FIFO `fifo` (a test
// failure, not a hang), both ends of the FIFO are opened to let it go on.
ProgramRun CutBesideFifo(std::vector<std::string> arguments, const fs::path& fifo) {
  arguments.insert(arguments.begin(), kCut);
  auto running = std::async(std::launch::async, [&] { return test::RunProgram(arguments); });
  if (running.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "tessaly-cut blocked on the FIFO " << fifo;
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ProgramRun run = running.get();
    for (const int end : {reader, writer}) {
      if (end >= 0) ::close(end);
    }
    return run;
  }
  return running.get();
}

ProgramRun Cut(const std::vector<std::string>& arguments) {
  return CutBesideFifo(arguments, "/nonexistent");
}

std::size_t LedgerEntries(const fs::path& folder) {
  const std::string text = ReadFile(folder / kLedger);
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return lines == 0 ? 0 : lines - 1;  // the version line
}

TEST(SidecarSafetyTest, ALedgerThatIsALinkOrAFifoIsNeverOpenedAndTheSidecarsStillAppear) {
  for (const std::string kind : {"link", "dangling link", "fifo"}) {
    SCOPED_TRACE(kind);
    const TemporaryDirectory directory;
    const TemporaryDirectory rootOnly;
    const fs::path recording = Tone(directory.Path() / "rec\n0123456789abcdef 4 victim.wav");
    const fs::path ledger = directory.Path() / kLedger;
    const fs::path target = rootOnly.Path() / (kind == "link" ? "precious" : "crontab");
    if (kind == "link") {
      std::ofstream(target) << "precious\n";
    }
    if (kind == "fifo") {
      ASSERT_TRUE(test::MakeSpecialFile(test::SpecialFile::kFifo, ledger));
    } else {
      fs::create_symlink(target, ledger);
    }
    const ProgramRun run = CutBesideFifo({"-q", "--sidecar", recording.string()}, ledger);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(directory.Path() / "rec\n0123456789abcdef 4 victim.edl"));
    const std::string reason = kind == "fifo" ? "it is a FIFO" : "it is a symbolic link";
    EXPECT_EQ(run.err, "tessaly-cut: " + recording.string() +
                           ": sidecars written, but the sidecar ledger " + ledger.string() +
                           " was not updated: it could not be read: " + reason +
                           ", not a regular file\n");
    if (kind == "link") {
      EXPECT_EQ(ReadFile(target), "precious\n");
    } else {
      EXPECT_FALSE(fs::exists(target)) << "nothing made through the link";
    }
    EXPECT_EQ(fs::symlink_status(ledger).type(),
              kind == "fifo" ? fs::file_type::fifo : fs::file_type::symlink);
  }
}

TEST(SidecarSafetyTest, AForcedSidecarIsNeverWrittenThroughAFifoOrALink) {
  const TemporaryDirectory directory;
  const fs::path folder = directory.Path() / "shows";
  fs::create_directory(folder);
  const fs::path b = Tone(folder / "b.wav");
  const fs::path fifo = folder / "b.edl";
  ASSERT_TRUE(test::MakeSpecialFile(test::SpecialFile::kFifo, fifo));
  ProgramRun run = CutBesideFifo({"-q", "--sidecar", "--force", b.string()}, fifo);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "tessaly-cut: " + b.string() + ": " + fifo.string() +
                         " is a FIFO, not a regular file: tessaly-cut does not replace it\n");

  const fs::path c = Tone(folder / "c.wav");
  const fs::path outside = directory.Path() / "uf2";
  std::ofstream(outside) << "the user's file\n";
  fs::create_symlink("../uf2", folder / "c.edl");
  run = Cut({"-q", "--sidecar", c.string()});
  EXPECT_EQ(run.exitCode, 2) << "a link is not ours";
  run = Cut({"-q", "--sidecar", "--force", c.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(outside), "the user's file\n");
  EXPECT_EQ(fs::symlink_status(folder / "c.edl").type(), fs::file_type::regular);

  const fs::path d = Tone(folder / "d.wav");
  fs::create_directory(folder / "d.edl");
  run = Cut({"-q", "--sidecar", "--force", d.string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_FALSE(Contains(run.err, "--force")) << run.err;
  EXPECT_TRUE(Contains(run.err, "is a directory, not a regular file")) << run.err;
}

TEST(SidecarSafetyTest, RunsSideBySideInOneFolderKeepEveryEntry) {
  const TemporaryDirectory directory;
  const fs::path tone = Tone(directory.Path() / "tone.wav");
  std::vector<std::string> script = {
      "/bin/sh", "-c",
      "for f; do \"$0\" -q --sidecar \"$f\" || echo \"failed: $f\" >&2 & done; wait", kCut};
  std::vector<std::string> again = {"-q", "--sidecar"};
  for (int i = 0; i < 20; ++i) {
    fs::path recording = directory.Path() / "r";
    recording += std::to_string(i) + ".wav";
    fs::create_symlink(tone, recording);
    script.push_back(recording.string());
    again.push_back(recording.string());
  }
  const ProgramRun parallel = test::RunProgram(script);
  EXPECT_EQ(parallel.err, "");
  EXPECT_EQ(LedgerEntries(directory.Path()), 20u) << ReadFile(directory.Path() / kLedger);
  const ProgramRun rerun = Cut(again);
  EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
}

TEST(SidecarSafetyTest, RecordingsWithAnyNameCanBeRunAgain) {
  const TemporaryDirectory directory;
  for (const std::string name : {" leading space.wav", "trailing space .wav", "line\nbreak.wav",
                                 "tab\t.wav", "back\\slash.wav", "not utf-8 \xff\xfe.wav"}) {
    const fs::path recording = Tone(directory.Path() / name);
    for (int run = 0; run < 2; ++run) {
      const ProgramRun result = Cut({"-q", "--sidecar", recording.string()});
      EXPECT_EQ(result.exitCode, 0) << "run " << run << " of " << name << ": " << result.err;
    }
  }
}

TEST(SidecarSafetyTest, ASidecarOfAnotherRecordingOfTheSameNameIsNotReplaced) {
  const TemporaryDirectory directory;
  const fs::path wav = Tone(directory.Path() / "show.wav");
  const fs::path mkv = directory.Path() / "show.mkv";
  fs::copy_file(wav, mkv);
  ASSERT_EQ(Cut({"-q", "--sidecar", wav.string()}).exitCode, 0);
  const std::string edl = ReadFile(directory.Path() / "show.edl");
  const ProgramRun other = Cut({"-q", "--sidecar", mkv.string()});
  EXPECT_EQ(other.exitCode, 2);
  EXPECT_EQ(other.err, "tessaly-cut: " + mkv.string() + ": " +
                           (directory.Path() / "show.edl").string() +
                           " was written by tessaly-cut for the recording show.wav, not for "
                           "show.mkv (--force replaces it)\n");
  EXPECT_EQ(ReadFile(directory.Path() / "show.edl"), edl);
  EXPECT_EQ(Cut({"-q", "--sidecar", "--force", mkv.string()}).exitCode, 0);
  EXPECT_EQ(Cut({"-q", "--sidecar", mkv.string()}).exitCode, 0) << "now it is show.mkv's";
}

// Root reads every file, so the run that cannot read the ledger is made as
// the user nobody.
TEST(SidecarSafetyTest, ALedgerThisUserCannotReadIsReportedAndKept) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "needs root and setpriv to run tessaly-cut as another user";
  }
  const TemporaryDirectory directory;
  ASSERT_EQ(::chmod(directory.Path().c_str(), 0777), 0);
  const fs::path recording = Tone(directory.Path() / "rec.wav");
  std::ofstream(directory.Path() / "other.edl") << "1.00\t2.00\t3\n";
  const fs::path ledger = directory.Path() / kLedger;
  const std::string entries =
      "tessaly-cut sidecar ledger 2\n0123456789abcdef 13 other.edl other.ts\n";
  std::ofstream(ledger) << entries;
  ASSERT_EQ(::chmod(ledger.c_str(), 0600), 0);
  const ProgramRun run =
      test::RunProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                        kCut, "-q", "--sidecar", recording.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::exists(directory.Path() / "rec.edl"));
  EXPECT_EQ(run.err, "tessaly-cut: " + recording.string() +
                         ": sidecars written, but the sidecar ledger " + ledger.string() +
                         " was not updated: it could not be read: Permission denied\n");
  EXPECT_EQ(ReadFile(ledger), entries) << "the other user's entries are kept";
}

}  // namespace
}  // namespace tessaly::cut
