// SPDX-License-Identifier: MIT
// The progress lines of tessaly-cut as a terminal shows them: the program
// runs on a pseudo-terminal of 40, 80 and 200 columns, and what it writes is
// replayed on a small screen model that says whether any line ran into the
// last column (where a terminal wraps it) and what is left at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/media_files.h"
#include "tests/tools/result_parsers.h"
#include "tests/tools/tessaly-cut/cut_program.h"

namespace tessaly::cut {
namespace {

// The few controls tessaly-cut writes: carriage return, line feed, cursor
// up (ESC [ n A) and erase to the end of the line or the screen (ESC [ K,
// ESC [ J). Characters are counted as code points.
class ScreenModel {
 public:
  explicit ScreenModel(std::size_t columns) : columns_(columns), rows_(1) {}

  void Feed(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end == text.size()) return;
        const int count = end > i + 2 ? std::stoi(text.substr(i + 2, end - i - 2)) : 1;
        Control(text[end], count);
        i = end;
      } else if (c == '\r') {
        column_ = 0;
      } else if (c == '\n') {
        if (++row_ == rows_.size()) rows_.emplace_back();
        column_ = 0;
      } else {
        Put(c);
      }
    }
  }

  // A character was written into the last column or beyond.
  bool Overflowed() const { return overflowed_; }
  std::size_t WidestLine() const { return widest_; }

  // The rows with text on them now, top to bottom.
  std::vector<std::string> Rows() const {
    std::vector<std::string> shown;
    for (const Row& row : rows_) {
      std::string text;
      for (const std::string& cell : row) text += cell;
      if (text.find_first_not_of(' ') != std::string::npos) shown.push_back(text);
    }
    return shown;
  }

 private:
  using Row = std::vector<std::string>;  // one code point per cell

  void Control(char command, int count) {
    Row& row = rows_[row_];
    switch (command) {
      case 'A':
        row_ -= std::min<std::size_t>(row_, static_cast<std::size_t>(count));
        break;
      case 'K':
        row.resize(std::min(row.size(), column_));
        break;
      case 'J':
        row.resize(std::min(row.size(), column_));
        rows_.resize(row_ + 1);
        break;
      default:
        break;
    }
  }

  void Put(char c) {
    Row& row = rows_[row_];
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && column_ > 0) {
      row[column_ - 1] += c;  // the rest of a UTF-8 character
      return;
    }
    if (column_ + 1 >= columns_) {
      overflowed_ = true;
    }
    if (row.size() <= column_) row.resize(column_ + 1, " ");
    row[column_++] = std::string(1, c);
    widest_ = std::max(widest_, column_);
  }

  std::size_t columns_;
  std::vector<Row> rows_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  bool overflowed_ = false;
  std::size_t widest_ = 0;
};

// tessaly-cut with its standard error on a terminal of `columns` columns,
// its results into `resultFile`.
class TerminalRun {
 public:
  TerminalRun(std::vector<std::string> arguments, unsigned short columns,
              const std::filesystem::path& resultFile) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 40;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      const int result = ::open(resultFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(result, STDOUT_FILENO);
      std::vector<char*> argv;
      arguments.insert(arguments.begin(), TESSALY_CUT_PROGRAM);
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }

  ~TerminalRun() {
    if (master_ >= 0) ::close(master_);
  }

  // Reads what the program wrote until `wanted` appears in it or the
  // program is done; true when it appeared.
  bool ReadUntil(const std::string& wanted) {
    while (output_.find(wanted, searchFrom_) == std::string::npos) {
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 60000) <= 0) return false;
      char buffer[4096];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return false;  // EIO once the program has closed it
      output_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  // Later reads look for text after what has been read so far.
  void MarkRead() { searchFrom_ = output_.size(); }

  void Resize(unsigned short columns) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 40;
    ::ioctl(master_, TIOCSWINSZ, &size);  // the program hears SIGWINCH
  }

  // Reads the rest and waits for the program; its exit status.
  int Finish() {
    ReadUntil(std::string(1, '\0'));
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Output() const { return output_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  std::size_t searchFrom_ = 0;
};

class TerminalProgressTest : public ::testing::TestWithParam<unsigned short> {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tessaly-terminal-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

// Four inputs on two jobs: lines for the running inputs and the total, none
// reaching the last column, all gone when the run ends.
TEST_P(TerminalProgressTest, EveryLineFitsAndIsErasedAtTheEnd) {
  const unsigned short columns = GetParam();
  std::vector<std::string> arguments = {"-j", "2"};
  for (int i = 0; i < 4; ++i) {
    const std::filesystem::path input =
        folder_ / ("A recording whose name is long enough to be cut " + std::to_string(i) +
                   " (2024-01-05 20.15).wav");
    std::filesystem::create_symlink(DemoRecording(), input);
    arguments.push_back(input.string());
  }
  TerminalRun run(arguments, columns, folder_ / "results.json");
  EXPECT_EQ(run.Finish(), 0) << run.Output();
  ScreenModel screen(columns);
  screen.Feed(run.Output());
  EXPECT_FALSE(screen.Overflowed()) << run.Output();
  EXPECT_NE(run.Output().find("of 4 done"), std::string::npos) << run.Output();
  EXPECT_NE(run.Output().find('%'), std::string::npos) << run.Output();
  EXPECT_EQ(screen.Rows(), std::vector<std::string>{}) << run.Output();
  EXPECT_EQ(test::Lines(ReadFile(folder_ / "results.json")).size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Widths, TerminalProgressTest, ::testing::Values(40, 80, 200));

// A WAV header for `frames` frames of 16-bit stereo at 48000 Hz.
std::string WavHeader(std::uint32_t frames) {
  const std::uint32_t dataBytes = frames * 4;
  std::string header = "RIFF";
  const auto put32 = [&header](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) header += static_cast<char>(value >> (8 * i));
  };
  const auto put16 = [&header](std::uint16_t value) {
    header += static_cast<char>(value);
    header += static_cast<char>(value >> 8);
  };
  put32(36 + dataBytes);
  header += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(2);
  put32(48000);
  put32(48000 * 4);
  put16(4);
  put16(16);
  header += "data";
  put32(dataBytes);
  return header;
}

// While an input is read from a FIFO the test holds open, the terminal
// shrinks from 200 to 40 columns: the lines are drawn again at once in the
// new width.
TEST(TerminalResizeTest, ALineIsRedrawnInTheNewWidth) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tessaly-resize-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path fifo =
      folder / "A recording whose name is long enough to be cut (2024-01-05 20.15).wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TerminalRun run({fifo.string()}, 200, folder / "result.json");
  // The first part is more than FFmpeg reads to find the stream; the rest
  // waits until the test lets it go.
  constexpr std::uint32_t kSeconds = 60;
  constexpr std::uint32_t kFirstPart = 40;
  std::promise<void> release;
  std::atomic<bool> programGone{false};
  // A program that ends early must not leave the writer waiting for a
  // reader, nor kill the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&fifo, &programGone, released = release.get_future()] {
    int descriptor = -1;
    while (descriptor < 0 && !programGone) {
      descriptor = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (descriptor < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (descriptor < 0) return;
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    const std::string header = WavHeader(kSeconds * 48000);
    const std::vector<std::int16_t> second = test::TestSignal(48000, 2, 48000);
    bool written =
        ::write(descriptor, header.data(), header.size()) == static_cast<ssize_t>(header.size());
    for (std::uint32_t i = 0; i < kSeconds && written; ++i) {
      if (i == kFirstPart) released.wait();
      written = ::write(descriptor, second.data(), second.size() * 2) ==
                static_cast<ssize_t>(second.size() * 2);
    }
    ::close(descriptor);
  });
  const bool drawn = run.ReadUntil("elapsed");
  run.MarkRead();
  const std::size_t before = run.Output().size();
  run.Resize(40);
  const bool redrawnAfterResize = drawn && run.ReadUntil("of audio");
  const std::string redrawn = run.Output().substr(before);
  release.set_value();
  const int exitCode = run.Finish();
  programGone = true;
  writer.join();
  EXPECT_EQ(exitCode, 0) << run.Output();
  ASSERT_TRUE(drawn) << run.Output();
  ASSERT_TRUE(redrawnAfterResize) << run.Output();
  ScreenModel screen(40);
  screen.Feed(redrawn);
  EXPECT_FALSE(screen.Overflowed()) << redrawn;
  EXPECT_GT(screen.WidestLine(), 20u) << redrawn;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tessaly::cut
