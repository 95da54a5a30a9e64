// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/tessaly-cut/progress_line.h"

namespace tessaly::cut {
namespace {

// Carriage return and "erase to end of line".
constexpr const char* kEraseLine = "\r\033[K";

// Back to the start of the first of `lines` lines, erasing to the end of
// the screen.
std::string EraseLines(std::size_t lines) {
  if (lines <= 1) {
    return kEraseLine;
  }
  return "\r\033[" + std::to_string(lines - 1) + "A\033[J";
}

double SecondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

std::string FormatClock(double seconds) {
  const auto total = static_cast<long long>(seconds < 0.0 ? 0.0 : std::floor(seconds));
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  }
  return text;
}

Console::Console(std::ostream& out, ConsoleSettings settings, SteadyClock clock)
    : out_(out), settings_(std::move(settings)), clock_(std::move(clock)) {}

void Console::Message(const std::string& line) {
  const std::lock_guard lock(mutex_);
  Erase();
  out_ << line << '\n';
  Draw(clock_(), true);
  out_.flush();
}

void Console::ExpectInputs(std::size_t count) {
  const std::lock_guard lock(mutex_);
  inputs_ = count;
}

void Console::InputFinished() {
  const std::lock_guard lock(mutex_);
  ++finished_;
  Draw(clock_(), true);
}

void Console::BeginProgress(std::size_t job, const std::string& name, double durationSeconds) {
  if (!settings_.progress) {
    return;
  }
  const std::lock_guard lock(mutex_);
  const auto now = clock_();
  if (!runStarted_) {
    runStarted_ = now;
  }
  running_[job] = Running{name, durationSeconds, 0.0, now};
  Draw(now, true);
}

void Console::UpdateProgress(std::size_t job, double processedSeconds) {
  if (!settings_.progress) {
    return;
  }
  const std::lock_guard lock(mutex_);
  const auto found = running_.find(job);
  if (found == running_.end()) {
    return;
  }
  found->second.processedSeconds = processedSeconds;
  Draw(clock_(), false);
}

void Console::EndProgress(std::size_t job) {
  if (!settings_.progress) {
    return;
  }
  const std::lock_guard lock(mutex_);
  if (const auto found = running_.find(job); found != running_.end()) {
    finishedSeconds_ += found->second.processedSeconds;
    running_.erase(found);
  }
  Erase();
  Draw(clock_(), true);
  out_.flush();
}

void Console::Redraw() {
  const std::lock_guard lock(mutex_);
  Draw(clock_(), true);
}

std::vector<std::string> Console::Render(std::chrono::steady_clock::time_point now) const {
  // The last column stays free: a line that fills it would wrap the cursor
  // onto the next line on some terminals.
  const std::size_t columns = std::max<std::size_t>(settings_.columns(), 2) - 1;
  std::vector<std::string> lines;
  RunProgress run;
  run.inputs = inputs_;
  run.finished = finished_;
  run.processedSeconds = finishedSeconds_;
  run.elapsedSeconds = runStarted_ ? SecondsBetween(*runStarted_, now) : 0.0;
  for (const auto& [job, running] : running_) {
    lines.push_back(
        InputProgressLine({running.name, running.durationSeconds, running.processedSeconds,
                           SecondsBetween(running.started, now)},
                          columns));
    run.processedSeconds += running.processedSeconds;
    if (running.durationSeconds > 0.0) {
      run.runningShare += std::min(running.processedSeconds / running.durationSeconds, 1.0);
    }
  }
  if (inputs_ > 1) {
    lines.push_back(RunProgressLine(run, columns));
  }
  return lines;
}

void Console::Erase() {
  if (!shown_.empty()) {
    out_ << EraseLines(shown_.size());
    shown_.clear();
  }
}

void Console::Draw(std::chrono::steady_clock::time_point now, bool force) {
  if (!settings_.progress || running_.empty()) {
    return;
  }
  if (!force && !shown_.empty() && now - lastDraw_ < settings_.redrawInterval) {
    return;
  }
  std::vector<std::string> lines = Render(now);
  if (lines == shown_) {
    return;
  }
  std::string text = EraseLines(shown_.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text.append(i == 0 ? "" : "\n").append(lines[i]);
  }
  out_ << text;
  out_.flush();
  shown_ = std::move(lines);
  lastDraw_ = now;
}

}  // namespace tessaly::cut
