// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/progress_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "tools/tessaly-cut/console.h"

namespace tessaly::cut {
namespace {

constexpr std::string_view kGap = "  ";
constexpr std::string_view kCut = "...";
// A name is not cut below this while details can go, so that a line still
// says whose it is.
constexpr std::size_t kShortestName = 8;

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte offset where column `column` of `text` starts.
std::size_t OffsetOfColumn(const std::string& text, std::size_t column) {
  std::size_t offset = 0;
  for (std::size_t seen = 0; offset < text.size(); ++offset) {
    if (!IsContinuationByte(text[offset]) && seen++ == column) {
      return offset;
    }
  }
  return text.size();
}

// The first `columns` columns of `text`.
std::string FirstColumns(const std::string& text, std::size_t columns) {
  return text.substr(0, OffsetOfColumn(text, columns));
}

// `text` in `columns` columns, its middle replaced by "..." when it is longer.
std::string ShortenedInTheMiddle(const std::string& text, std::size_t columns) {
  const std::size_t length = TextColumns(text);
  if (length <= columns) {
    return text;
  }
  if (columns <= kCut.size()) {
    return FirstColumns(text, columns);
  }
  const std::size_t kept = columns - kCut.size();
  const std::size_t tail = kept / 2;
  return FirstColumns(text, kept - tail) + std::string(kCut) +
         text.substr(OffsetOfColumn(text, length - tail));
}

std::string SpeedText(double processed, double elapsed) {
  // Below a tenth of a second of work the speed is not yet measured.
  if (elapsed < 0.1 || processed <= 0.0) {
    return "";
  }
  const double speed = processed / elapsed;
  char text[32];
  std::snprintf(text, sizeof text, speed < 10.0 ? "%.1fx" : "%.0fx", speed);
  return text;
}

// The share done as "25%".
std::string PercentText(double fraction) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d%%",
                static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0));
  return text;
}

// The time still needed at the speed so far; empty while it is unknown.
std::string LeftText(double doneShare, double elapsed) {
  if (doneShare <= 0.0 || elapsed < 0.1) {
    return "";
  }
  const double left = elapsed * (1.0 - std::min(doneShare, 1.0)) / doneShare;
  return FormatClock(left) + " left";
}

std::string Joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    text.append(text.empty() ? "" : separator).append(part);
  }
  return text;
}

// The first of `details` (the fullest first) that fits beside the name
// shortened to no less than a third of the line (kShortestName at least),
// with the name taking the rest.
std::string Fitted(const std::string& name, const std::vector<std::string>& details,
                   std::size_t columns) {
  for (const std::string& detail : details) {
    const std::size_t detailColumns = TextColumns(detail) + kGap.size();
    const std::size_t nameRoom = columns > detailColumns ? columns - detailColumns : 0;
    if (nameRoom >= std::min(TextColumns(name), std::max(kShortestName, columns / 3))) {
      return ShortenedInTheMiddle(name, nameRoom) + std::string(kGap) + detail;
    }
  }
  return FirstColumns(ShortenedInTheMiddle(name, columns), columns);
}

// The details of one line, the fullest first: without the elapsed time,
// then without the speed, then the share alone.
std::vector<std::string> Details(const std::string& share, const std::string& speed,
                                 const std::string& elapsed, const std::string& left) {
  const std::string times = Joined({elapsed, left}, ", ");
  return {Joined({share, speed, times}, kGap), Joined({share, speed, left}, kGap),
          Joined({share, left}, kGap), share};
}

}  // namespace

std::size_t TextColumns(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

std::string InputProgressLine(const InputProgress& progress, std::size_t columns) {
  const std::string speed = SpeedText(progress.processedSeconds, progress.elapsedSeconds);
  const std::string elapsed = FormatClock(progress.elapsedSeconds) + " elapsed";
  if (progress.durationSeconds <= 0.0) {
    // Without a length only the audio done so far can be told.
    const std::string done = FormatClock(progress.processedSeconds) + " of audio";
    return Fitted(progress.name,
                  {Joined({done, speed, elapsed}, kGap), Joined({done, speed}, kGap), done},
                  columns);
  }
  const double share = progress.processedSeconds / progress.durationSeconds;
  const std::string left = speed.empty() ? "" : LeftText(share, progress.elapsedSeconds);
  return Fitted(progress.name,
                Details(PercentText(share), speed.empty() ? "starting" : speed, elapsed, left),
                columns);
}

std::string RunProgressLine(const RunProgress& progress, std::size_t columns) {
  const double share = progress.inputs == 0
                           ? 0.0
                           : (static_cast<double>(progress.finished) + progress.runningShare) /
                                 static_cast<double>(progress.inputs);
  const std::string count =
      std::to_string(progress.finished) + " of " + std::to_string(progress.inputs) + " done";
  const std::string speed = SpeedText(progress.processedSeconds, progress.elapsedSeconds);
  const std::string elapsed = FormatClock(progress.elapsedSeconds) + " elapsed";
  const std::string left = LeftText(share, progress.elapsedSeconds);
  std::vector<std::string> details = Details(PercentText(share), speed, elapsed, left);
  for (std::string& detail : details) {
    detail = count + std::string(kGap) + detail;
  }
  details.push_back(std::to_string(progress.finished) + "/" + std::to_string(progress.inputs));
  return Fitted("total", details, columns);
}

}  // namespace tessaly::cut
