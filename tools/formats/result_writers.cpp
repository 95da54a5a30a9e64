// SPDX-License-Identifier: MIT
#include "tools/formats/result_writers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "tools/formats/file_name_text.h"
#include "tools/formats/fixed_decimal.h"
#include "tools/formats/frame_list_writer.h"
#include "tools/formats/segment_timeline.h"
#include "tools/formats/timeline_svg_writer.h"
#include "tools/formats/vdr_marks_writer.h"

namespace tessaly::cut {
namespace {

void WriteJsonString(std::ostream& out, const std::string& text) {
  out << '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out << "\\\"";
        break;
      case '\\':
        out << "\\\\";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\r':
        out << "\\r";
        break;
      case '\t':
        out << "\\t";
        break;
      case '\b':
        out << "\\b";
        break;
      case '\f':
        out << "\\f";
        break;
      default:
        if (byte < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out << escaped;
        } else {
          out << c;
        }
    }
  }
  out << '"';
}

void WriteJsonSegments(std::ostream& out, const std::vector<Segment>& segments) {
  out << '[';
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& segment = segments[i];
    out << (i == 0 ? "" : ", ") << "{\"start\": " << FormatDouble(segment.start)
        << ", \"end\": " << FormatDouble(segment.end)
        << ", \"length\": " << FormatDouble(segment.length) << '}';
  }
  out << ']';
}

void WriteCsvField(std::ostream& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out << text;
    return;
  }
  out << '"';
  for (const char c : text) {
    out << c;
    if (c == '"') {
      out << '"';
    }
  }
  out << '"';
}

// Chapter times are whole milliseconds; a negative start offset can push a
// segment before zero, where a chapter cannot begin.
long long Milliseconds(double seconds) {
  const double rounded = std::round(seconds * 1000.0);
  return rounded < 0.0 ? 0 : static_cast<long long>(rounded);
}

// Values in metadata files escape '=', ';', '#', '\' and newlines.
void WriteMetadataValue(std::ostream& out, const std::string& text) {
  for (const char c : text) {
    if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') {
      out << '\\';
    }
    out << c;
  }
}

}  // namespace

std::string FormatDouble(double value) {
  if (!std::isfinite(value)) {
    return "null";
  }
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), result.ptr);
}

void WriteJsonSegment(std::ostream& out, const std::optional<Segment>& segment) {
  if (!segment) {
    out << "null";
    return;
  }
  out << "{\"start\": " << FormatDouble(segment->start)
      << ", \"end\": " << FormatDouble(segment->end)
      << ", \"length\": " << FormatDouble(segment->length) << '}';
}

// What --verify did: each changed segment as it was and as it is, and why.
void WriteJsonVerification(std::ostream& out, const VerificationReport& verification) {
  out << ", \"verification\": {\"applied\": true, \"loudnessDb\": "
      << FormatDouble(verification.loudnessDb) << ", \"changes\": [";
  for (std::size_t i = 0; i < verification.changes.size(); ++i) {
    const VerificationChange& change = verification.changes[i];
    out << (i == 0 ? "" : ", ") << "{\"change\": ";
    WriteJsonString(out, change.change);
    out << ", \"before\": ";
    WriteJsonSegment(out, change.before);
    out << ", \"after\": ";
    WriteJsonSegment(out, change.after);
    out << ", \"reasons\": [";
    for (std::size_t r = 0; r < change.reasons.size(); ++r) {
      out << (r == 0 ? "" : ", ");
      WriteJsonString(out, change.reasons[r]);
    }
    out << ']';
    // Only with an archive, so a run without one writes what it always did.
    if (!change.matches.empty()) {
      out << ", \"matches\": [";
      for (std::size_t m = 0; m < change.matches.size(); ++m) {
        out << (m == 0 ? "" : ", ");
        WriteJsonString(out, ValidUtf8(change.matches[m]));
      }
      out << ']';
    }
    out << '}';
  }
  out << "]}";
}

// Which timeline the times are on, what is missing from it, and the
// filter's own times for hosts that drive the filter themselves.
void WriteJsonTimeline(std::ostream& out, const AnalysisReport& report) {
  const FilterSeconds& filter = *report.filterSeconds;
  out << ", \"timeline\": \"presentation\", \"holes\": [";
  for (std::size_t i = 0; i < report.holes.size(); ++i) {
    out << (i == 0 ? "" : ", ") << "{\"start\": " << FormatDouble(report.holes[i].start)
        << ", \"length\": " << FormatDouble(report.holes[i].length) << '}';
  }
  out << "], \"timestampJumps\": " << report.timestampJumps
      << ", \"filterSeconds\": {\"durationSeconds\": " << FormatDouble(filter.durationSeconds)
      << ", \"programme\": ";
  WriteJsonSegments(out, filter.programme);
  out << ", \"commercial\": ";
  WriteJsonSegments(out, filter.commercial);
  out << '}';
}

void WriteJson(std::ostream& out, const AnalysisReport& report) {
  out << "{\"input\": ";
  WriteJsonString(out, ValidUtf8(report.input));
  if (!IsValidUtf8(report.input)) {
    out << ", \"inputBytes\": \"" << HexBytes(report.input) << '"';
  }
  out << ", \"sampleRate\": " << report.sampleRate
      << ", \"durationSeconds\": " << FormatDouble(report.durationSeconds)
      << ", \"mode\": " << report.mode << ", \"programme\": ";
  WriteJsonSegments(out, report.programme);
  out << ", \"commercial\": ";
  WriteJsonSegments(out, report.commercial);
  if (report.verification) {
    WriteJsonVerification(out, *report.verification);
  }
  if (report.filterSeconds) {
    WriteJsonTimeline(out, report);
  }
  out << "}\n";
}

void WriteEdl(std::ostream& out, const AnalysisReport& report, int action) {
  std::vector<Segment> commercial = report.commercial;
  std::stable_sort(commercial.begin(), commercial.end(),
                   [](const Segment& a, const Segment& b) { return a.start < b.start; });
  // Players cannot start a cut before the recording does.
  for (const Segment& segment : commercial) {
    out << FormatFixed(std::max(segment.start, 0.0), kEdlDecimals) << '\t'
        << FormatFixed(std::max(segment.end, 0.0), kEdlDecimals) << '\t' << action << '\n';
  }
}

void WriteFfmetadata(std::ostream& out, const AnalysisReport& report) {
  out << ";FFMETADATA1\ncomment=";
  WriteMetadataValue(out,
                     "commercial breaks of " + ValidUtf8(report.input) + " found by tessaly-cut");
  out << '\n';
  for (const TimedSegment& entry : Timeline(report)) {
    out << "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=" << Milliseconds(entry.segment.start)
        << "\nEND=" << Milliseconds(entry.segment.end)
        << "\ntitle=" << (entry.commercial ? "Commercial" : "Programme") << '\n';
  }
}

void WriteCsvHeader(std::ostream& out) {
  out << "input,list,start,end,length\n";
}

void WriteCsvRows(std::ostream& out, const AnalysisReport& report) {
  for (const TimedSegment& entry : Timeline(report)) {
    WriteCsvField(out, ValidUtf8(report.input));
    out << ',' << (entry.commercial ? "commercial" : "programme") << ','
        << FormatFixed(entry.segment.start, kCsvDecimals) << ','
        << FormatFixed(entry.segment.end, kCsvDecimals) << ','
        << FormatFixed(entry.segment.length, kCsvDecimals) << '\n';
  }
}

void WriteReport(std::ostream& out, OutputFormat format, const AnalysisReport& report,
                 const WriterSettings& settings) {
  switch (format) {
    case OutputFormat::kJson:
      WriteJson(out, report);
      return;
    case OutputFormat::kEdl:
      WriteEdl(out, report, settings.edlAction);
      return;
    case OutputFormat::kFfmetadata:
      WriteFfmetadata(out, report);
      return;
    case OutputFormat::kCsv:
      if (settings.csvHeader) {
        WriteCsvHeader(out);
      }
      WriteCsvRows(out, report);
      return;
    case OutputFormat::kFrameList:
      WriteFrameList(out, report);
      return;
    case OutputFormat::kVdrMarks:
      WriteVdrMarks(out, report);
      return;
    case OutputFormat::kSvg:
      WriteTimelineSvg(out, report);
      return;
  }
}

}  // namespace tessaly::cut
