// SPDX-License-Identifier: MIT
// Everything tessaly-cut says on stderr: messages, and the progress lines
// that are drawn only on a terminal: one per running input and, with
// several inputs, one for the whole run, each fitted to the terminal's
// width. They are redrawn in place only when their text changes and at most
// a few times a second, and erased before any message and at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly::cut {

// Every line tessaly-cut writes on stderr about an input or itself starts
// with this.
inline constexpr const char* kMessagePrefix = "tessaly-cut: ";

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
// The terminal's width in columns now.
using ColumnCount = std::function<std::size_t()>;

struct ConsoleSettings {
  bool progress = false;  // stderr is a terminal and -q was not given
  std::chrono::milliseconds redrawInterval{250};
  ColumnCount columns = [] { return std::size_t{80}; };
};

// "1:02:03" or "4:05"; the clock of the progress line.
std::string FormatClock(double seconds);

class Console {
 public:
  Console(std::ostream& out, ConsoleSettings settings, SteadyClock clock);

  // One whole line (without the newline).
  void Message(const std::string& line);

  // The run has `count` inputs; with more than one a line shows the whole
  // run's progress.
  void ExpectInputs(std::size_t count);
  // One more input is done, whether it was analysed, skipped or failed.
  void InputFinished();

  // Input `job` starts; `durationSeconds` is its length, 0 when unknown.
  void BeginProgress(std::size_t job, const std::string& name, double durationSeconds);
  // The audio of `job` analysed so far.
  void UpdateProgress(std::size_t job, double processedSeconds);
  void EndProgress(std::size_t job);

  // Draws the progress again at once, as after the terminal was resized.
  void Redraw();

 private:
  struct Running {
    std::string name;
    double durationSeconds = 0.0;
    double processedSeconds = 0.0;
    std::chrono::steady_clock::time_point started;
  };

  std::vector<std::string> Render(std::chrono::steady_clock::time_point now) const;
  void Erase();
  void Draw(std::chrono::steady_clock::time_point now, bool force);

  std::ostream& out_;
  ConsoleSettings settings_;
  SteadyClock clock_;
  std::mutex mutex_;
  std::map<std::size_t, Running> running_;
  std::size_t inputs_ = 0;
  std::size_t finished_ = 0;
  double finishedSeconds_ = 0.0;  // audio of the inputs whose progress ended
  std::optional<std::chrono::steady_clock::time_point> runStarted_;
  std::vector<std::string> shown_;  // the progress lines on the screen now
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace tessaly::cut
