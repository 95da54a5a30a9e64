// SPDX-License-Identifier: MIT
// Everything tessaly-cut says on stderr: messages, and the progress line that
// is drawn only on a terminal, redrawn only when its text changes and at most
// a few times a second, and erased before any message and at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>

namespace tessaly::cut {

// Every line tessaly-cut writes on stderr about an input or itself starts
// with this.
inline constexpr const char* kMessagePrefix = "tessaly-cut: ";

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

struct ConsoleSettings {
  bool progress = false;  // stderr is a terminal and -q was not given
  std::chrono::milliseconds redrawInterval{250};
  std::size_t width = 100;  // longest progress line
};

// "1:02:03" or "4:05"; the clock of the progress line.
std::string FormatClock(double seconds);

class Console {
 public:
  Console(std::ostream& out, ConsoleSettings settings, SteadyClock clock);

  // One whole line (without the newline).
  void Message(const std::string& line);

  // Input `job` starts; `durationSeconds` is its length, 0 when unknown.
  void BeginProgress(std::size_t job, const std::string& name, double durationSeconds);
  // The audio of `job` analysed so far.
  void UpdateProgress(std::size_t job, double processedSeconds);
  void EndProgress(std::size_t job);

 private:
  struct Running {
    std::string name;
    double durationSeconds = 0.0;
    double processedSeconds = 0.0;
    std::chrono::steady_clock::time_point started;
  };

  std::string Render(std::chrono::steady_clock::time_point now) const;
  void Erase();
  void Draw(std::chrono::steady_clock::time_point now, bool force);

  std::ostream& out_;
  ConsoleSettings settings_;
  SteadyClock clock_;
  std::mutex mutex_;
  std::map<std::size_t, Running> running_;
  std::string shown_;  // the progress text on the screen now
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace tessaly::cut
