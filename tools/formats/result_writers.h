// SPDX-License-Identifier: MIT
// The output formats of tessaly-cut, each written to any std::ostream.
#pragma once

#include <ostream>
#include <string>

#include "tools/report/analysis_report.h"
#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

// The shortest decimal text that reads back to exactly `value`; non-finite
// values, which JSON cannot carry, become "null".
std::string FormatDouble(double value);

// One JSON object on one line: input, sampleRate, durationSeconds, mode,
// programme and commercial lists. For a file with timestamps, the times are
// on its presentation timeline and the object goes on with "timeline":
// "presentation", the "holes" in the audio (start and length), the
// "timestampJumps" and "filterSeconds": the filter's own duration and lists,
// counted from the first sample it was given. A WAV file's times count from
// its first sample and carry none of these. A name that is not valid UTF-8 appears in
// "input" with each invalid byte replaced by U+FFFD and, right after it, as
// "inputBytes": its exact bytes in hexadecimal.
void WriteJson(std::ostream& out, const AnalysisReport& report);

// Decimals of the times in EDL lines and CSV rows. JSON keeps the exact
// values instead.
inline constexpr int kEdlDecimals = 2;
inline constexpr int kCsvDecimals = 3;

// One line per commercial segment: start, end (two decimals, never before 0)
// and the action, tab separated, as media players read edit decision lists.
void WriteEdl(std::ostream& out, const AnalysisReport& report, int action);

// An FFmpeg metadata file with one chapter per segment, in time order,
// titled "Programme" or "Commercial"; with no break found, one programme
// chapter covers the whole recording.
void WriteFfmetadata(std::ostream& out, const AnalysisReport& report);

// CSV rows "input,list,start,end,length" for both lists, in time order;
// with no break found, one programme row covers the whole recording. Times
// with three decimals; names that are not valid UTF-8 get U+FFFD for each
// invalid byte.
void WriteCsvHeader(std::ostream& out);
void WriteCsvRows(std::ostream& out, const AnalysisReport& report);

struct WriterSettings {
  int edlAction = 3;
  bool csvHeader = true;  // false for the second and later inputs on one stream
};

void WriteReport(std::ostream& out, OutputFormat format, const AnalysisReport& report,
                 const WriterSettings& settings);

}  // namespace tessaly::cut
