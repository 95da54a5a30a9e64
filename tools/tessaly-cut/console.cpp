// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/console.h"

#include <cmath>
#include <cstdio>

namespace tessaly::cut {
namespace {

// Carriage return and "erase to end of line".
constexpr const char* kEraseLine = "\r\033[K";

std::string ProgressOf(const std::string& name, double duration, double processed, double elapsed) {
  char text[160];
  const double speed = elapsed > 0.0 ? processed / elapsed : 0.0;
  if (duration > 0.0) {
    const double fraction = std::min(processed / duration, 1.0);
    const double remaining = speed > 0.0 ? (duration - processed) / speed : 0.0;
    std::snprintf(text, sizeof text, "%3d%%  %.0fx  %s elapsed, %s left",
                  static_cast<int>(fraction * 100.0), speed, FormatClock(elapsed).c_str(),
                  FormatClock(remaining > 0.0 ? remaining : 0.0).c_str());
  } else {
    std::snprintf(text, sizeof text, "%s of audio  %.0fx  %s elapsed",
                  FormatClock(processed).c_str(), speed, FormatClock(elapsed).c_str());
  }
  return name + "  " + text;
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
    : out_(out), settings_(settings), clock_(std::move(clock)) {}

void Console::Message(const std::string& line) {
  const std::lock_guard lock(mutex_);
  Erase();
  out_ << line << '\n';
  Draw(clock_(), true);
  out_.flush();
}

void Console::BeginProgress(std::size_t job, const std::string& name, double durationSeconds) {
  if (!settings_.progress) {
    return;
  }
  const std::lock_guard lock(mutex_);
  const auto now = clock_();
  running_[job] = Running{name, durationSeconds, 0.0, now};
  Draw(now, false);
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
  running_.erase(job);
  Erase();
  Draw(clock_(), true);
  out_.flush();
}

std::string Console::Render(std::chrono::steady_clock::time_point now) const {
  std::string line;
  for (const auto& [job, running] : running_) {
    const double elapsed = std::chrono::duration<double>(now - running.started).count();
    line += (line.empty() ? "" : "  |  ") +
            ProgressOf(running.name, running.durationSeconds, running.processedSeconds, elapsed);
  }
  if (line.size() > settings_.width) {
    line.resize(settings_.width);
  }
  return line;
}

void Console::Erase() {
  if (!shown_.empty()) {
    out_ << kEraseLine;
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
  std::string line = Render(now);
  if (line == shown_) {
    return;
  }
  out_ << kEraseLine << line;
  out_.flush();
  shown_ = std::move(line);
  lastDraw_ = now;
}

}  // namespace tessaly::cut
