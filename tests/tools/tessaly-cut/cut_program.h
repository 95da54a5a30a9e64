// SPDX-License-Identifier: MIT
// Running the tessaly-cut program in tests: the program itself, the demo
// recording it analyses and what the demo's result must be.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/media_files.h"
#include "tools/make-demo-recording/demo_recording.h"
#include "tools/report/analysis_report.h"

namespace tessaly::cut {

// tessaly-cut with `arguments`.
test::ProgramRun Cut(std::vector<std::string> arguments);

std::string ReadFile(const std::filesystem::path& path);

// The one JSON line of `run`, or an empty report (and a failure).
AnalysisReport OnlyReport(const test::ProgramRun& run);

// The demo recording, made once for all tests of the program (the CTest
// fixture makes it before they run; a test run by hand makes it itself).
const std::filesystem::path& DemoRecording();

const tools::DemoBreak& DemoBreak();

// The commercial list is the generator's break, give or take the silences.
void ExpectTheDemoBreak(const AnalysisReport& report, double tolerance);

// Whether `part` is somewhere in a program's output.
inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace tessaly::cut
