// SPDX-License-Identifier: MIT
// The tessaly-cut program as a user runs it, on the demo recording and on
// small generated files, with the real filter module.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"
#include "tests/tools/result_parsers.h"
#include "tests/tools/tessaly-cut/cut_program.h"
#include "tools/make-demo-recording/demo_recording.h"

namespace tessaly::cut {
namespace {

using test::ProgramRun;
using test::TemporaryDirectory;

const std::string kCut = TESSALY_CUT_PROGRAM;

TEST(TessalyCutProgramTest, HelpAndVersion) {
  const ProgramRun help = Cut({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* section :
       {"NAME", "SYNOPSIS", "OPTIONS", "OUTPUT FORMATS", "EXIT STATUS", "--edl-action"}) {
    EXPECT_NE(help.out.find(section), std::string::npos) << section;
  }
  const ProgramRun version = Cut({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("tessaly-cut 0.", 0), 0u) << version.out;
  EXPECT_NE(version.out.find("FFmpeg"), std::string::npos);
}

TEST(TessalyCutProgramTest, AFullStandardOutputIsAFailure) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TemporaryDirectory directory;
  const auto input = directory.Path() / "short.wav";
  test::WriteWav(input, 48000, 2, test::TestSignal(48000, 2, 48000));
  const ProgramRun full = test::RunProgram({kCut, "-q", input.string()}, "/dev/null", "/dev/full");
  EXPECT_EQ(full.exitCode, 2);
  EXPECT_NE(full.err.find(input.string() + ": cannot write the result"), std::string::npos)
      << full.err;
  // The same run into a file that takes it succeeds.
  const auto target = directory.Path() / "out.json";
  const ProgramRun written =
      test::RunProgram({kCut, "-q", input.string()}, "/dev/null", target.string());
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(test::Lines(ReadFile(target)).size(), 1u);
}
TEST(TessalyCutProgramTest, CommandLineErrorsExitWithTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  for (const Case& c : {Case{{"--bogus", "a.ts"}, "unknown option '--bogus' (see --help)"},
                        Case{{"--mode", "9", "a.ts"}, "--mode must be 10 or 11, not '9'"},
                        Case{{}, "no input file given (see --help)"},
                        Case{{"--filter-module", "/nonexistent/libx.so", "a.ts"},
                             "filter module /nonexistent/libx.so does not exist"}}) {
    const ProgramRun run = Cut(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tessaly-cut: " + c.message + "\n");
  }
}

TEST(TessalyCutProgramTest, FindsTheBreakOfTheDemoRecordingInBothModes) {
  for (const char* mode : {"10", "11"}) {
    const ProgramRun run = Cut({"-q", "--mode", mode, DemoRecording().string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const AnalysisReport report = OnlyReport(run);
    EXPECT_EQ(report.input, DemoRecording().string());
    EXPECT_EQ(report.sampleRate, 48000u);
    EXPECT_EQ(report.durationSeconds, 489.8);
    EXPECT_EQ(report.mode, std::stoi(mode));
    ExpectTheDemoBreak(report, 1.0);
  }
}

TEST(TessalyCutProgramTest, VerifyPutsTheDemoBreakOnItsItemEdgesAndSaysWhy) {
  const ProgramRun plain = Cut({"-q", DemoRecording().string()});
  const ProgramRun verified = Cut({"-q", "--verify", DemoRecording().string()});
  ASSERT_EQ(verified.exitCode, 0) << verified.err;
  EXPECT_EQ(plain.out.find("verification"), std::string::npos);
  const std::size_t at = verified.out.find(", \"verification\": {\"applied\": true");
  ASSERT_NE(at, std::string::npos) << verified.out;
  EXPECT_NE(verified.out.find("\"reasons\": [\"moved-to-item-edges\""), std::string::npos);
  // The filter's break is within a frame or so of the middles of the demo's
  // silences; verified, it sits on them.
  const auto report = test::ParseJsonReport(verified.out.substr(0, at) + "}");
  ASSERT_TRUE(report) << verified.out;
  ExpectTheDemoBreak(*report, 0.06);
  ExpectTheDemoBreak(OnlyReport(plain), 0.2);

  // Without the gaps nothing says where the demo's spots end: the filter's
  // break is not taken away, though the sound may carry it further.
  const ProgramRun without = Cut({"-q", "--verify-without", "gaps", DemoRecording().string()});
  const std::size_t rest = without.out.find(", \"verification\"");
  ASSERT_NE(rest, std::string::npos) << without.out;
  const auto unverified = test::ParseJsonReport(without.out.substr(0, rest) + "}");
  ASSERT_TRUE(unverified) << without.out;
  ASSERT_EQ(unverified->commercial.size(), 1u) << without.out;
  EXPECT_EQ(unverified->commercial[0].start, 190.3);
  EXPECT_GE(unverified->commercial[0].end, 309.5);
  EXPECT_EQ(Cut({"--verify-without", "gaps,louder", DemoRecording().string()}).exitCode, 2);
}

// With the filter's results in both modes, a second filter runs on the same
// audio beside the first; the two modes' findings weigh alike, so the
// verified result is the same whichever mode the run is in.
TEST(TessalyCutProgramTest, VerifyBothModesRunsTheOtherModeBesideTheFirst) {
  std::vector<AnalysisReport> reports;
  for (const char* mode : {"10", "11"}) {
    const ProgramRun run =
        Cut({"-q", "--mode", mode, "--verify-both-modes", DemoRecording().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::size_t at = run.out.find(", \"verification\": {\"applied\": true");
    ASSERT_NE(at, std::string::npos) << run.out;
    const auto report = test::ParseJsonReport(run.out.substr(0, at) + "}");
    ASSERT_TRUE(report) << run.out;
    EXPECT_EQ(report->mode, std::stoi(mode));
    ExpectTheDemoBreak(*report, 0.06);
    reports.push_back(*report);
  }
  EXPECT_EQ(reports[0].commercial, reports[1].commercial);
}

TEST(TessalyCutProgramTest, LosslessCopiesGiveIdenticalResults) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto flac = directory.Path() / "demo.flac";
  const auto mkv = directory.Path() / "demo.mkv";
  ASSERT_TRUE(test::Transcode(DemoRecording(), {"-c:a", "flac"}, flac));
  ASSERT_TRUE(test::Transcode(DemoRecording(), {"-c:a", "copy"}, mkv));
  const ProgramRun run =
      Cut({"-q", "-j", "3", DemoRecording().string(), flac.string(), mkv.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = test::Lines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  std::vector<AnalysisReport> reports;
  for (const std::string& line : lines) {
    const auto report = test::ParseJsonReport(line);
    ASSERT_TRUE(report) << line;
    reports.push_back(*report);
  }
  EXPECT_EQ(reports[0].input, DemoRecording().string());
  EXPECT_EQ(reports[1].input, flac.string());
  EXPECT_EQ(reports[2].input, mkv.string());
  for (AnalysisReport& report : reports) {
    report.input.clear();
  }
  // The copies have timestamps and say which timeline their times are on;
  // the filter's own times are the WAV's.
  for (AnalysisReport* copy : {&reports[1], &reports[2]}) {
    ASSERT_TRUE(copy->filterSeconds);
    EXPECT_EQ(copy->filterSeconds->commercial, reports[0].commercial);
    EXPECT_EQ(copy->filterSeconds->programme, reports[0].programme);
    copy->filterSeconds.reset();
  }
  EXPECT_EQ(reports[1], reports[0]);
  EXPECT_EQ(reports[2], reports[0]);
}

// The "verification" object of a report line, braces matched; empty without.
std::string VerificationObject(const std::string& line) {
  const std::string key = "\"verification\": ";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) {
    return {};
  }
  int depth = 0;
  for (std::size_t i = at + key.size(); i < line.size(); ++i) {
    depth += line[i] == '{' ? 1 : line[i] == '}' ? -1 : 0;
    if (depth == 0) {
      return line.substr(at, i + 1 - at);
    }
  }
  return {};
}

TEST(TessalyCutProgramTest, VerifyMeasuresAWavReadAheadAsTheSameAudioDecoded) {
  // A WAV read straight from the file is measured on a read-ahead thread in
  // buffers of its own; decoded audio on the analysis thread as it is
  // copied. Every block, and so the loudness and every change, must agree.
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto flac = directory.Path() / "demo.flac";
  ASSERT_TRUE(test::Transcode(DemoRecording(), {"-c:a", "flac"}, flac));
  const ProgramRun wav = Cut({"-q", "--verify", DemoRecording().string()});
  const ProgramRun decoded = Cut({"-q", "--verify", flac.string()});
  ASSERT_EQ(wav.exitCode, 0) << wav.err;
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
  const std::string verified = VerificationObject(wav.out);
  ASSERT_NE(verified.find("\"loudnessDb\""), std::string::npos) << wav.out;
  EXPECT_EQ(verified, VerificationObject(decoded.out));
}

TEST(TessalyCutProgramTest, Mp2TransportStreamShowsTheSameBreak) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto ts = directory.Path() / "demo.ts";
  ASSERT_TRUE(
      test::Transcode(DemoRecording(), {"-c:a", "mp2", "-b:a", "256k", "-f", "mpegts"}, ts));
  const ProgramRun run = Cut({"-v", ts.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // MP2 goes through the faster floating-point decoder.
  EXPECT_NE(run.err.find(": audio stream #0: 48000 Hz stereo fltp (mp2float)"), std::string::npos)
      << run.err;
  const AnalysisReport report = OnlyReport(run);
  EXPECT_EQ(report.sampleRate, 48000u);
  EXPECT_NEAR(report.durationSeconds, 489.8, 0.1);
  ExpectTheDemoBreak(report, 1.0);
}

TEST(TessalyCutProgramTest, StartOffsetAndParametersReachTheFilter) {
  const ProgramRun plain = Cut({"-q", DemoRecording().string()});
  const ProgramRun shifted =
      Cut({"-q", "--start-offset", "10", "--set", "8=3", DemoRecording().string()});
  ASSERT_EQ(plain.exitCode, 0);
  ASSERT_EQ(shifted.exitCode, 0);
  const AnalysisReport before = OnlyReport(plain);
  const AnalysisReport after = OnlyReport(shifted);
  ASSERT_EQ(after.commercial.size(), before.commercial.size());
  ASSERT_EQ(after.programme.size(), before.programme.size());
  for (std::size_t i = 0; i < before.commercial.size(); ++i) {
    EXPECT_EQ(after.commercial[i].start, before.commercial[i].start + 10.0);
    EXPECT_EQ(after.commercial[i].end, before.commercial[i].end + 10.0);
    EXPECT_EQ(after.commercial[i].length, before.commercial[i].length);
  }
}

TEST(TessalyCutProgramTest, EveryFormatReadsBackToTheSameSegments) {
  const TemporaryDirectory directory;
  const auto out = directory.Path() / "out";
  const ProgramRun run = Cut({"-q", "--format", "json,edl,ffmetadata,csv", "--edl-action", "0",
                              "--output-dir", out.string(), DemoRecording().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string name = DemoRecording().filename().string();
  const auto json = test::ParseJsonReport(test::Lines(ReadFile(out / (name + ".json"))).at(0));
  ASSERT_TRUE(json);
  ExpectTheDemoBreak(*json, 1.0);

  const auto edl = test::ParseEdl(ReadFile(out / (name + ".edl")));
  ASSERT_TRUE(edl);
  ASSERT_EQ(edl->size(), json->commercial.size());
  EXPECT_NEAR((*edl)[0].start, json->commercial[0].start, 0.005);
  EXPECT_NEAR((*edl)[0].end, json->commercial[0].end, 0.005);
  EXPECT_EQ((*edl)[0].action, 0);

  const auto chapters = test::ParseFfmetadata(ReadFile(out / (name + ".ffmetadata")));
  ASSERT_TRUE(chapters);
  ASSERT_EQ(chapters->size(), 3u);
  EXPECT_EQ((*chapters)[1].title, "Commercial");
  EXPECT_EQ((*chapters)[1].startMs, std::llround(json->commercial[0].start * 1000.0));
  EXPECT_EQ((*chapters)[2].title, "Programme");

  const auto rows = test::ParseCsv(ReadFile(out / (name + ".csv")));
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[1].list, "commercial");
  EXPECT_NEAR((*rows)[1].length, json->commercial[0].length, 0.0005);
}

TEST(TessalyCutProgramTest, ChaptersAreAcceptedByFfmpeg) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto chapters = directory.Path() / "chapters.txt";
  ASSERT_EQ(
      Cut({"-q", "-f", "ffmetadata", "-o", chapters.string(), DemoRecording().string()}).exitCode,
      0);
  const auto mka = directory.Path() / "out.mka";
  ASSERT_EQ(test::RunProgram({test::FfmpegProgram(), "-nostdin", "-v", "error", "-i",
                              DemoRecording().string(), "-i", chapters.string(), "-map_metadata",
                              "1", "-map_chapters", "1", "-c", "copy", mka.string()})
                .exitCode,
            0);
  const ProgramRun probe = test::RunProgram(
      {"ffprobe", "-v", "error", "-show_chapters", "-of", "csv=p=0", mka.string()});
  EXPECT_EQ(test::Lines(probe.out).size(), 3u) << probe.out << probe.err;
  EXPECT_NE(probe.out.find("Commercial"), std::string::npos);
}

TEST(TessalyCutProgramTest, BadInputsGetOneLineEachAndTheExitCodeCounts) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto good = directory.Path() / "good.wav";
  test::WriteWav(good, 44100, 2, test::TestSignal(44100, 2, 44100 * 2));
  const auto text = directory.Write("notes.ts", "not a recording\n");
  const auto video = directory.Path() / "video.ts";
  ASSERT_EQ(test::RunProgram({test::FfmpegProgram(), "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                              "testsrc=size=64x48:rate=25:duration=1", "-c:v", "mpeg2video",
                              video.string()})
                .exitCode,
            0);
  const std::string missing = (directory.Path() / "missing.ts").string();

  ProgramRun run = Cut({"-q", missing, text.string(), video.string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tessaly-cut: " + missing + ": cannot open: No such file or directory\n" +
                         "tessaly-cut: " + text.string() + ": not a media file FFmpeg can read\n" +
                         "tessaly-cut: " + video.string() + ": no audio stream\n");

  const auto output = directory.Path() / "result.json";
  run = Cut({"-q", "-o", output.string(), missing});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_FALSE(std::filesystem::exists(output)) << "no result file for a failed run";

  run = Cut({"-q", "-j", "2", video.string(), good.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "tessaly-cut: " + video.string() + ": no audio stream\n");
  const AnalysisReport report = OnlyReport(run);
  EXPECT_EQ(report.input, good.string());
  EXPECT_EQ(report.sampleRate, 44100u);
  EXPECT_EQ(report.durationSeconds, 2.0);
}

TEST(TessalyCutProgramTest, VerboseNamesModuleConfigurationStreamAndConversion) {
  const TemporaryDirectory directory;
  const auto slow = directory.Path() / "slow.wav";
  test::WriteWav(slow, 32000, 1, test::TestSignal(32000, 1, 32000));
  const ProgramRun run = Cut({"-v", "--mode", "11", slow.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::filesystem::path moduleDirectory = std::filesystem::path(kCut).parent_path();
  EXPECT_NE(run.err.find("tessaly-cut: filter module " +
                         (moduleDirectory / "libtessaly_filter.so").string() +
                         " (next to tessaly-cut)\n"),
            std::string::npos)
      << run.err;
  // Whether the module's directory holds the file or not, the line names it.
  const std::string configuration = (moduleDirectory / "Pentrio.cfg").string();
  EXPECT_TRUE(run.err.find("tessaly-cut: mode 11 reads its settings from " + configuration +
                           "\n") != std::string::npos ||
              run.err.find("tessaly-cut: mode 11 uses its built-in table (" + configuration +
                           " does not exist)\n") != std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(
                ": audio stream #0: 32000 Hz mono s16 (pcm_s16le): mono copied to both channels, "
                "resampled to 48000 Hz\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(OnlyReport(run).sampleRate, 48000u);
}

}  // namespace
}  // namespace tessaly::cut
