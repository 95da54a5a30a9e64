// SPDX-License-Identifier: MIT
// tessaly-cut --cut and --chapters-into on generated recordings in each
// container: a black picture with a white flash frame every ten seconds, a
// second sound track that beeps at the same moments, the demo recording's
// sound (with its one break) as the track that is analysed, subtitles
// where the container holds them, and a title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_events.h"
#include "tests/tools/media_files.h"
#include "tests/tools/tessaly-cut/cut_program.h"
#include "tests/tools/tessaly-cut/generated_recording.h"

namespace tessaly::cut {
namespace {

using test::ProgramRun;
using test::TemporaryDirectory;

// The generated video's keyframe interval, in seconds.
constexpr double kKeyframeInterval = 2.0;

// How far the beep nearest each flash is from it, in seconds, for flashes
// that have a beep within half a second.
std::vector<double> FlashToBeep(const std::filesystem::path& path) {
  const std::vector<double> flashes = test::FlashTimes(path);
  const std::vector<double> beeps = test::BeepTimes(path, 1, 1.0);
  std::vector<double> offsets;
  for (const double flash : flashes) {
    const auto nearest = std::min_element(beeps.begin(), beeps.end(), [&](double a, double b) {
      return std::abs(a - flash) < std::abs(b - flash);
    });
    if (nearest != beeps.end() && std::abs(*nearest - flash) < 0.5) {
      offsets.push_back(*nearest - flash);
    }
  }
  return offsets;
}

// One part the cut kept, as tessaly-cut reports it.
struct ReportedPart {
  double foundStart = 0.0;
  double foundEnd = 0.0;
  double keptStart = 0.0;
  double keptEnd = 0.0;
  bool toTheEnd = false;
};

// The lines "programme A to B s kept from C s (+D s) to E s (-F s)" or
// "... to the end (E s)".
std::vector<ReportedPart> ReportedParts(const std::string& messages) {
  std::vector<ReportedPart> parts;
  std::istringstream lines(messages);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(": programme ");
    ReportedPart part;
    int rest = 0;
    if (at == std::string::npos ||
        std::sscanf(line.c_str() + at, ": programme %lf to %lf s kept from %lf s (%*[^)]) to %n",
                    &part.foundStart, &part.foundEnd, &part.keptStart, &rest) != 3 ||
        rest == 0) {
      continue;
    }
    const char* end = line.c_str() + at + rest;
    part.toTheEnd = std::sscanf(end, "the end (%lf s)", &part.keptEnd) == 1;
    if (part.toTheEnd || std::sscanf(end, "%lf s", &part.keptEnd) == 1) {
      parts.push_back(part);
    }
  }
  return parts;
}

class CutProgramTest : public testing::TestWithParam<RecordingLayout> {
 protected:
  void SetUp() override {
    if (test::FfmpegProgram().empty()) {
      GTEST_SKIP() << "the ffmpeg program is not installed";
    }
  }
  TemporaryDirectory directory_;
};

// The new file is the programme: as long as the parts tessaly-cut says it
// kept, each moved by less than a keyframe interval and only into the
// programme; with every stream, the title, and sound in step with picture.
TEST_P(CutProgramTest, KeepsTheProgrammeWithEveryStreamInStep) {
  const RecordingLayout& container = GetParam();
  const auto recording = directory_.Path() / ("show" + container.extension);
  const auto cut = directory_.Path() / ("cut" + container.extension);
  ASSERT_TRUE(MakeRecording(recording, container));
  const ProgramRun run = Cut({"--cut", cut.string(), recording.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const AnalysisReport report = OnlyReport(run);
  ExpectTheDemoBreak(report, 1.0);

  const std::vector<ReportedPart> parts = ReportedParts(run.err);
  ASSERT_EQ(parts.size(), report.programme.size()) << run.err;
  double kept = 0.0;
  for (const ReportedPart& part : parts) {
    EXPECT_GE(part.keptStart, part.foundStart - 0.01) << run.err;
    EXPECT_LT(part.keptStart - part.foundStart, kKeyframeInterval + 0.05) << run.err;
    if (!part.toTheEnd) {
      EXPECT_LE(part.keptEnd, part.foundEnd + 0.01) << run.err;
      EXPECT_LT(part.foundEnd - part.keptEnd, kKeyframeInterval + 0.05) << run.err;
    }
    kept += part.keptEnd - part.keptStart;
  }
  EXPECT_TRUE(parts.back().toTheEnd) << run.err;
  EXPECT_NEAR(test::DurationOf(cut), kept, 0.1);
  // The programme's length, give or take a keyframe interval per cut.
  double programme = 0.0;
  for (const Segment& segment : report.programme) {
    programme += segment.length;
  }
  EXPECT_NEAR(test::DurationOf(cut), programme, 3 * kKeyframeInterval);

  EXPECT_EQ(test::StreamKindsOf(cut), container.streams);
  EXPECT_EQ(TitleOf(cut), kRecordingTitle);

  // Sound in step with picture: each flash keeps its beep at the distance
  // the recording had them (what the encoders put between them).
  const std::vector<double> before = FlashToBeep(recording);
  const std::vector<double> after = FlashToBeep(cut);
  ASSERT_GE(before.size(), 45u);
  ASSERT_GE(after.size(), 30u);
  EXPECT_LT(after.size(), before.size() - 10);  // the break's flashes are gone
  for (const double offset : after) {
    EXPECT_NEAR(offset, before.front(), 0.002);
  }
  // No flash of the break is left: the first part ends before the break and
  // the second begins after it, so the flashes jump by one break.
  const std::vector<double> flashes = test::FlashTimes(cut);
  ASSERT_FALSE(flashes.empty());
  for (std::size_t i = 1; i < flashes.size(); ++i) {
    EXPECT_LE(flashes[i] - flashes[i - 1], 10.05) << "at " << flashes[i];
  }
}

TEST_P(CutProgramTest, ARecordingThatStartsInABreakKeepsOnlyWhatFollowsIt) {
  const RecordingLayout& container = GetParam();
  const auto recording = directory_.Path() / ("late" + container.extension);
  const auto cut = directory_.Path() / ("cut" + container.extension);
  // From 200 s on: the last 110 s of the break, then the programme.
  ASSERT_TRUE(MakeRecording(recording, container, 200.0));
  const ProgramRun run = Cut({"--cut", cut.string(), recording.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const AnalysisReport report = OnlyReport(run);
  ASSERT_EQ(report.programme.size(), 1u) << run.out;
  EXPECT_NEAR(report.programme[0].start, DemoBreak().endSeconds - 200.0, 1.0);
  const std::vector<ReportedPart> parts = ReportedParts(run.err);
  ASSERT_EQ(parts.size(), 1u) << run.err;
  EXPECT_NEAR(test::DurationOf(cut), parts[0].keptEnd - parts[0].keptStart, 0.1);
  EXPECT_NEAR(test::DurationOf(cut), test::DurationOf(recording) - report.programme[0].start,
              kKeyframeInterval);
  EXPECT_EQ(test::StreamKindsOf(cut), container.streams);
}

TEST_P(CutProgramTest, ARecordingWithoutABreakIsCopiedWhole) {
  const RecordingLayout& container = GetParam();
  const auto full = directory_.Path() / ("full" + container.extension);
  const auto recording = directory_.Path() / ("programme" + container.extension);
  const auto cut = directory_.Path() / ("cut" + container.extension);
  ASSERT_TRUE(MakeRecording(full, container));
  // The first 150 s: programme only.
  ASSERT_TRUE(test::Transcode(full, {"-t", "150", "-map", "0", "-c", "copy"}, recording));
  const ProgramRun run = Cut({"--cut", cut.string(), recording.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const AnalysisReport report = OnlyReport(run);
  EXPECT_TRUE(report.commercial.empty()) << run.out;
  EXPECT_TRUE(Contains(run.err, "(no break found: a copy)")) << run.err;
  EXPECT_NEAR(test::DurationOf(cut), test::DurationOf(recording), 0.05);
  EXPECT_EQ(test::StreamKindsOf(cut), container.streams);
}

// A transport stream whose sound starts 5 s after its picture: the break
// the edit list gives on the file's timeline is where the cut is made, not
// 5 s later.
TEST_F(CutProgramTest, LateSoundIsCutWhereTheEditListPutsTheBreak) {
  const std::filesystem::path late = directory_.Path() / "late.ts";
  ASSERT_EQ(test::RunProgram({test::FfmpegProgram(),
                              "-v",
                              "error",
                              "-y",
                              "-f",
                              "lavfi",
                              "-i",
                              "testsrc=size=64x36:rate=25",
                              "-itsoffset",
                              "5",
                              "-i",
                              DemoRecording().string(),
                              "-map",
                              "0:v",
                              "-map",
                              "1:a",
                              "-c:v",
                              "mpeg2video",
                              "-c:a",
                              "mp2",
                              "-shortest",
                              "-f",
                              "mpegts",
                              late.string()})
                .exitCode,
            0);
  const std::filesystem::path cut = directory_.Path() / "late.cut.ts";
  const ProgramRun run = Cut({"-v", "-f", "edl", "--cut", cut.string(), late.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  double breakStart = 0.0;
  double breakEnd = 0.0;
  ASSERT_EQ(std::sscanf(run.out.c_str(), "%lf %lf", &breakStart, &breakEnd), 2) << run.out;
  const std::vector<ReportedPart> parts = ReportedParts(run.err);
  ASSERT_EQ(parts.size(), 2u) << run.err;
  EXPECT_NEAR(parts[0].foundStart, 5.0, 0.1) << "the programme starts with the sound";
  EXPECT_DOUBLE_EQ(parts[0].foundEnd, breakStart);
  EXPECT_DOUBLE_EQ(parts[1].foundStart, breakEnd);
  EXPECT_LE(parts[0].keptEnd, breakStart);
  EXPECT_GE(parts[1].keptStart, breakEnd);
}

INSTANTIATE_TEST_SUITE_P(EachContainer, CutProgramTest, testing::ValuesIn(RecordingLayouts()),
                         [](const testing::TestParamInfo<RecordingLayout>& info) {
                           return info.param.extension.substr(1);
                         });

class RemuxProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    if (test::FfmpegProgram().empty()) {
      GTEST_SKIP() << "the ffmpeg program is not installed";
    }
    recording_ = directory_.Path() / "show.ts";
    ASSERT_TRUE(MakeRecording(recording_, RecordingLayouts().front()));
  }
  TemporaryDirectory directory_;
  std::filesystem::path recording_;
};

TEST_F(RemuxProgramTest, ChaptersIntoKeepsEveryStreamAndTheRecordingsMetadata) {
  const auto chaptered = directory_.Path() / "show.mkv";
  const ProgramRun run = Cut({"--chapters-into", chaptered.string(), recording_.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const AnalysisReport report = OnlyReport(run);
  EXPECT_EQ(test::StreamKindsOf(chaptered), RecordingLayouts().front().streams);
  EXPECT_EQ(TitleOf(chaptered), kRecordingTitle);
  EXPECT_NEAR(test::DurationOf(chaptered), test::DurationOf(recording_), 0.1);
  const std::vector<test::ChapterMark> chapters = test::ChaptersOf(chaptered);
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[0].title, "Programme");
  EXPECT_EQ(chapters[1].title, "Commercial");
  EXPECT_EQ(chapters[2].title, "Programme");
  EXPECT_NEAR(chapters[0].start, 0.0, 0.001);
  EXPECT_NEAR(chapters[1].start, report.commercial[0].start, 0.001);
  EXPECT_NEAR(chapters[2].start, report.commercial[0].end, 0.001);
  // Sound and picture as they were, to Matroska's millisecond.
  const std::vector<double> before = FlashToBeep(recording_);
  const std::vector<double> after = FlashToBeep(chaptered);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_NEAR(after[i], before[i], 0.001);
  }
}

// The media-centre guide's ffmpeg command, as the guide prints it, with
// the demo's names replaced by those of a recording with two sound tracks
// and a title.
std::vector<std::string> GuidesChapterCommand(const std::filesystem::path& recording,
                                              const std::filesystem::path& chapters,
                                              const std::filesystem::path& output) {
  std::istringstream guide(ReadFile(TESSALY_MEDIA_CENTRE_GUIDE));
  std::string line;
  while (std::getline(guide, line) &&
         !(line.starts_with("ffmpeg ") && Contains(line, "-map_chapters"))) {
  }
  std::vector<std::string> words;
  std::istringstream split(line);
  for (std::string word; split >> word;) {
    words.push_back(word == "demo.wav"            ? recording.string()
                    : word == "demo.chapters.txt" ? chapters.string()
                    : word == "demo.mkv"          ? output.string()
                                                  : word);
  }
  return words;
}

TEST(GuideCommandTest, TheGuidesFfmpegCommandKeepsEveryStreamAndTheRecordingsMetadata) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const RecordingLayout& matroska = RecordingLayouts()[1];
  const auto recording = directory.Path() / "show.mkv";
  ASSERT_TRUE(MakeRecording(recording, matroska));
  const ProgramRun sidecar = Cut({"-q", "--sidecar", "--format", "ffmetadata", recording.string()});
  ASSERT_EQ(sidecar.exitCode, 0) << sidecar.err;
  const auto output = directory.Path() / "chaptered.mkv";
  const std::vector<std::string> command =
      GuidesChapterCommand(recording, directory.Path() / "show.chapters.txt", output);
  ASSERT_FALSE(command.empty()) << "no ffmpeg command with -map_chapters in the guide";
  std::vector<std::string> run = command;
  run.front() = test::FfmpegProgram();
  const ProgramRun made = test::RunProgram(run);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(test::StreamKindsOf(output), matroska.streams);
  EXPECT_EQ(TitleOf(output), kRecordingTitle);
  EXPECT_EQ(test::ChaptersOf(output).size(), 3u);
}

TEST_F(RemuxProgramTest, ChaptersIntoATransportStreamIsRefused) {
  const auto chaptered = directory_.Path() / "chaptered.ts";
  const ProgramRun run = Cut({"--chapters-into", chaptered.string(), recording_.string()});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(Contains(run.err, "cannot hold chapters; name it .mkv or .mp4")) << run.err;
  EXPECT_FALSE(std::filesystem::exists(chaptered));
}

TEST_F(RemuxProgramTest, SidecarCutGoesBesideTheRecordingAndReplacesOnlyWithForce) {
  const std::string original = ReadFile(recording_);
  const auto beside = directory_.Path() / "show.cut.ts";
  const ProgramRun first = Cut({"-q", "--sidecar", "--cut", recording_.string()});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(std::filesystem::exists(directory_.Path() / "show.edl"));
  ASSERT_TRUE(std::filesystem::exists(beside));
  const auto written = std::filesystem::last_write_time(beside);

  const ProgramRun again = Cut({"-q", "--sidecar", "--cut", recording_.string()});
  EXPECT_NE(again.exitCode, 0);
  EXPECT_TRUE(Contains(again.err, "it exists (--force replaces it)")) << again.err;
  EXPECT_EQ(std::filesystem::last_write_time(beside), written);

  const ProgramRun forced = Cut({"-q", "--sidecar", "--force", "--cut", recording_.string()});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(ReadFile(recording_), original);
  // No temporary file is left beside them.
  for (const auto& entry : std::filesystem::directory_iterator(directory_.Path())) {
    EXPECT_FALSE(Contains(entry.path().filename().string(), ".part-")) << entry.path();
  }
}

TEST_F(RemuxProgramTest, TheCutIsNeverWrittenOverTheRecording) {
  const std::string original = ReadFile(recording_);
  const auto link = directory_.Path() / "same.ts";
  std::filesystem::create_hard_link(recording_, link);
  const ProgramRun run = Cut({"--cut", link.string(), recording_.string()});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(ReadFile(recording_), original);
}

TEST_F(RemuxProgramTest, AFailedCutLeavesNothingBehind) {
  // A folder that does not exist: the temporary file cannot be made.
  const auto nowhere = directory_.Path() / "missing" / "cut.ts";
  const ProgramRun run = Cut({"--cut", nowhere.string(), recording_.string()});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(Contains(run.err, "cannot write " + nowhere.string())) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
}

}  // namespace
}  // namespace tessaly::cut
