// SPDX-License-Identifier: MIT
#include "tests/tools/tessaly-cut/cut_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/tools/result_parsers.h"

namespace tessaly::cut {

test::ProgramRun Cut(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TESSALY_CUT_PROGRAM);
  return test::RunProgram(arguments);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

AnalysisReport OnlyReport(const test::ProgramRun& run) {
  const std::vector<std::string> lines = test::Lines(run.out);
  EXPECT_EQ(lines.size(), 1u) << run.out << run.err;
  const auto report = lines.empty() ? std::nullopt : test::ParseJsonReport(lines[0]);
  EXPECT_TRUE(report) << run.out;
  return report.value_or(AnalysisReport{});
}

const std::filesystem::path& DemoRecording() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path file =
        std::filesystem::path(TESSALY_TEST_DATA_DIRECTORY) / "demo.wav";
    if (!std::filesystem::exists(file)) {
      std::filesystem::create_directories(file.parent_path());
      test::RunProgram({TESSALY_DEMO_PROGRAM, file.string()});
    }
    return file;
  }();
  return path;
}

const tools::DemoBreak& DemoBreak() {
  static const tools::DemoBreak found = tools::DemoRecording(48000, 1).Breaks().at(0);
  return found;
}

void ExpectTheDemoBreak(const AnalysisReport& report, double tolerance) {
  ASSERT_EQ(report.commercial.size(), 1u);
  EXPECT_NEAR(report.commercial[0].start, DemoBreak().startSeconds, tolerance);
  EXPECT_NEAR(report.commercial[0].end, DemoBreak().endSeconds, tolerance);
  ASSERT_EQ(report.programme.size(), 2u);
  EXPECT_EQ(report.programme[0].start, 0.0);
  EXPECT_EQ(report.programme[0].end, report.commercial[0].start);
  EXPECT_EQ(report.programme[1].start, report.commercial[0].end);
}

}  // namespace tessaly::cut
