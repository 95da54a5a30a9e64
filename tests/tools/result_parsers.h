// SPDX-License-Identifier: MIT
// Readers for the output formats of tessaly-cut, written independently of
// the writers so that tests can parse results back.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/report/analysis_report.h"

namespace tessaly::test {

// One line of --format json; nullopt when it is not the expected object.
// With "inputBytes", `input` holds the exact bytes it spells; the
// presentation timeline's fields fill holes, timestampJumps and
// filterSeconds.
std::optional<cut::AnalysisReport> ParseJsonReport(const std::string& line);

struct EdlLine {
  double start;
  double end;
  int action;
};
std::optional<std::vector<EdlLine>> ParseEdl(const std::string& text);

struct Chapter {
  long long startMs;
  long long endMs;
  std::string title;
};
// nullopt unless the text starts with ";FFMETADATA1" and every chapter has
// TIMEBASE=1/1000, START, END and title.
std::optional<std::vector<Chapter>> ParseFfmetadata(const std::string& text);

struct CsvRow {
  std::string input;
  std::string list;
  double start;
  double end;
  double length;
};
// Expects the header line first.
std::optional<std::vector<CsvRow>> ParseCsv(const std::string& text);

// The frame-numbered list: header frame count and rate (in hundredths),
// then start and end frames of each break. nullopt unless it reads exactly
// the way Kodi reads it.
struct FrameList {
  long long frames = 0;
  long long rateHundredths = 0;
  std::vector<std::pair<long long, long long>> breaks;
};
std::optional<FrameList> ParseFrameList(const std::string& text);

// VDR marks as frame numbers at `framesPerSecond`, read as VDR reads a
// position H:MM:SS.FF (FF from 1): round((H * 3600 + M * 60 + S) * rate) + FF - 1.
std::optional<std::vector<long long>> ParseVdrMarks(const std::string& text,
                                                    double framesPerSecond);

std::vector<std::string> Lines(const std::string& text);

}  // namespace tessaly::test
