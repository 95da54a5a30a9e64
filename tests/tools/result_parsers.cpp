// SPDX-License-Identifier: MIT
#include "tests/tools/result_parsers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace tessaly::test {
namespace {

bool ToDouble(std::string_view text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "636166e9" -> "caf\xe9"; false unless every character is a hex digit.
bool FromHex(const std::string& hex, std::string& bytes) {
  if (hex.size() % 2 != 0) {
    return false;
  }
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (error != std::errc() || end != hex.data() + i + 2) {
      return false;
    }
    bytes.push_back(static_cast<char>(value));
  }
  return true;
}

// A strict reader of exactly the JSON shape tessaly-cut writes.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  void Space() {
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\n')) {
      ++position_;
    }
  }
  bool Take(char c) {
    Space();
    if (position_ < text_.size() && text_[position_] == c) {
      ++position_;
      return true;
    }
    return false;
  }
  bool Key(std::string_view name) {
    std::string key;
    return String(key) && key == name && Take(':');
  }
  bool String(std::string& out) {
    if (!Take('"')) {
      return false;
    }
    while (position_ < text_.size() && text_[position_] != '"') {
      char c = text_[position_++];
      if (c == '\\') {
        if (position_ >= text_.size()) {
          return false;
        }
        const char escape = text_[position_++];
        switch (escape) {
          case 'n':
            c = '\n';
            break;
          case 't':
            c = '\t';
            break;
          case 'r':
            c = '\r';
            break;
          case 'b':
            c = '\b';
            break;
          case 'f':
            c = '\f';
            break;
          case 'u': {
            if (position_ + 4 > text_.size()) {
              return false;
            }
            c = static_cast<char>(
                std::strtol(std::string(text_.substr(position_, 4)).c_str(), nullptr, 16));
            position_ += 4;
            break;
          }
          default:
            c = escape;
        }
      }
      out.push_back(c);
    }
    return Take('"');
  }
  bool Number(double& value) {
    Space();
    const std::size_t start = position_;
    while (position_ < text_.size() &&
           std::string_view("+-0123456789.eE").find(text_[position_]) != std::string_view::npos) {
      ++position_;
    }
    return ToDouble(text_.substr(start, position_ - start), value);
  }
  bool Segments(std::vector<cut::Segment>& segments) {
    if (!Take('[')) {
      return false;
    }
    if (Take(']')) {
      return true;
    }
    do {
      cut::Segment segment;
      if (!Take('{') || !Key("start") || !Number(segment.start) || !Take(',') || !Key("end") ||
          !Number(segment.end) || !Take(',') || !Key("length") || !Number(segment.length) ||
          !Take('}')) {
        return false;
      }
      segments.push_back(segment);
    } while (Take(','));
    return Take(']');
  }
  // `, "name": "text"` when it comes next; otherwise nothing is read.
  bool OptionalString(std::string_view name, std::string& out) {
    const std::size_t start = position_;
    if (Take(',') && Key(name) && String(out)) {
      return true;
    }
    position_ = start;
    return false;
  }
  // The presentation timeline's fields when they come next: "timeline",
  // "holes", "timestampJumps" and "filterSeconds"; false when they start
  // but do not read as expected.
  bool OptionalTimeline(cut::AnalysisReport& report) {
    const std::size_t start = position_;
    std::string timeline;
    if (!OptionalString("timeline", timeline)) {
      position_ = start;
      return true;
    }
    double jumps = 0.0;
    cut::FilterSeconds filter;
    if (timeline != "presentation" || !Take(',') || !Key("holes") || !Take('[')) return false;
    if (!Take(']')) {
      do {
        cut::TimelineHole hole;
        if (!Take('{') || !Key("start") || !Number(hole.start) || !Take(',') || !Key("length") ||
            !Number(hole.length) || !Take('}')) {
          return false;
        }
        report.holes.push_back(hole);
      } while (Take(','));
      if (!Take(']')) return false;
    }
    if (!Take(',') || !Key("timestampJumps") || !Number(jumps) || !Take(',') ||
        !Key("filterSeconds") || !Take('{') || !Key("durationSeconds") ||
        !Number(filter.durationSeconds) || !Take(',') || !Key("programme") ||
        !Segments(filter.programme) || !Take(',') || !Key("commercial") ||
        !Segments(filter.commercial) || !Take('}')) {
      return false;
    }
    report.timestampJumps = static_cast<int>(jumps);
    report.filterSeconds = std::move(filter);
    return true;
  }
  bool AtEnd() {
    Space();
    return position_ == text_.size();
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back().push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back().push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::optional<cut::AnalysisReport> ParseJsonReport(const std::string& line) {
  JsonReader reader(line);
  cut::AnalysisReport report;
  double sampleRate = 0.0;
  double mode = 0.0;
  std::string inputBytes;
  if (!reader.Take('{') || !reader.Key("input") || !reader.String(report.input) ||
      (reader.OptionalString("inputBytes", inputBytes) && !FromHex(inputBytes, report.input)) ||
      !reader.Take(',') || !reader.Key("sampleRate") || !reader.Number(sampleRate) ||
      !reader.Take(',') || !reader.Key("durationSeconds") ||
      !reader.Number(report.durationSeconds) || !reader.Take(',') || !reader.Key("mode") ||
      !reader.Number(mode) || !reader.Take(',') || !reader.Key("programme") ||
      !reader.Segments(report.programme) || !reader.Take(',') || !reader.Key("commercial") ||
      !reader.Segments(report.commercial) || !reader.OptionalTimeline(report) ||
      !reader.Take('}') || !reader.AtEnd()) {
    return std::nullopt;
  }
  report.sampleRate = static_cast<std::uint32_t>(sampleRate);
  report.mode = static_cast<std::int32_t>(mode);
  return report;
}

std::optional<std::vector<EdlLine>> ParseEdl(const std::string& text) {
  std::vector<EdlLine> lines;
  for (const std::string& line : Lines(text)) {
    const std::size_t firstTab = line.find('\t');
    const std::size_t secondTab = line.find('\t', firstTab + 1);
    if (firstTab == std::string::npos || secondTab == std::string::npos) {
      return std::nullopt;
    }
    EdlLine parsed{};
    double action = 0.0;
    if (!ToDouble(std::string_view(line).substr(0, firstTab), parsed.start) ||
        !ToDouble(std::string_view(line).substr(firstTab + 1, secondTab - firstTab - 1),
                  parsed.end) ||
        !ToDouble(std::string_view(line).substr(secondTab + 1), action)) {
      return std::nullopt;
    }
    parsed.action = static_cast<int>(action);
    lines.push_back(parsed);
  }
  return lines;
}

std::optional<std::vector<Chapter>> ParseFfmetadata(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty() || lines.front() != ";FFMETADATA1") {
    return std::nullopt;
  }
  std::vector<Chapter> chapters;
  std::vector<int> fieldsSeen;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "[CHAPTER]") {
      chapters.push_back({-1, -1, {}});
      fieldsSeen.push_back(0);
    } else if (!chapters.empty() && !line.empty()) {
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) {
        return std::nullopt;
      }
      const std::string key = line.substr(0, equals);
      const std::string value = line.substr(equals + 1);
      if (key == "TIMEBASE" && value == "1/1000") {
        fieldsSeen.back() |= 1;
      } else if (key == "START") {
        chapters.back().startMs = std::stoll(value);
        fieldsSeen.back() |= 2;
      } else if (key == "END") {
        chapters.back().endMs = std::stoll(value);
        fieldsSeen.back() |= 4;
      } else if (key == "title") {
        chapters.back().title = value;
        fieldsSeen.back() |= 8;
      } else {
        return std::nullopt;
      }
    }
  }
  for (const int seen : fieldsSeen) {
    if (seen != 15) {
      return std::nullopt;
    }
  }
  return chapters;
}

std::optional<std::vector<CsvRow>> ParseCsv(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty() || lines.front() != "input,list,start,end,length") {
    return std::nullopt;
  }
  std::vector<CsvRow> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = SplitFields(lines[i]);
    CsvRow row;
    if (fields.size() != 5 || !ToDouble(fields[2], row.start) || !ToDouble(fields[3], row.end) ||
        !ToDouble(fields[4], row.length)) {
      return std::nullopt;
    }
    row.input = fields[0];
    row.list = fields[1];
    rows.push_back(row);
  }
  return rows;
}

std::optional<FrameList> ParseFrameList(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  FrameList list;
  if (lines.size() < 2 ||
      std::sscanf(lines[0].c_str(), "FILE PROCESSING COMPLETE %lld FRAMES AT %lld", &list.frames,
                  &list.rateHundredths) != 2 ||
      lines[1].find_first_not_of('-') != std::string::npos || lines[1].empty()) {
    return std::nullopt;
  }
  for (std::size_t i = 2; i < lines.size(); ++i) {
    long long start = 0;
    long long end = 0;
    char rest = 0;
    if (std::sscanf(lines[i].c_str(), "%lld\t%lld%c", &start, &end, &rest) != 2 ||
        lines[i].find('\t') == std::string::npos) {
      return std::nullopt;
    }
    list.breaks.emplace_back(start, end);
  }
  return list;
}

std::optional<std::vector<long long>> ParseVdrMarks(const std::string& text,
                                                    double framesPerSecond) {
  std::vector<long long> marks;
  for (const std::string& line : Lines(text)) {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frame = 0;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "%d:%2d:%2d.%2d%n", &hours, &minutes, &seconds, &frame,
                    &consumed) != 4 ||
        static_cast<std::size_t>(consumed) != line.size() || minutes > 59 || seconds > 59 ||
        frame < 1) {
      return std::nullopt;
    }
    // As VDR's HMSFToIndex reads it: the frame within the second counts from 1.
    marks.push_back(std::llround((hours * 3600.0 + minutes * 60.0 + seconds) * framesPerSecond) +
                    frame - 1);
  }
  return marks;
}

}  // namespace tessaly::test
