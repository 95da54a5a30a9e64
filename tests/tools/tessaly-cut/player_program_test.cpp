// SPDX-License-Identifier: MIT
// The players in Debian, run on what tessaly-cut writes for them: MPlayer
// with the edit list (-edl), and mpv with the chapters and the script that
// skips them (docs/examples/tessaly-skip-commercials.lua). The recording
// plays a beep every ten seconds on its first sound track, so what was
// played tells which parts were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_events.h"
#include "tests/tools/media_files.h"
#include "tests/tools/tessaly-cut/cut_program.h"
#include "tests/tools/tessaly-cut/generated_recording.h"

namespace tessaly::cut {
namespace {

using test::ProgramRun;
using test::TemporaryDirectory;

bool Installed(const char* program) {
  return ::access(program, X_OK) == 0;
}

class PlayerProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    if (test::FfmpegProgram().empty()) {
      GTEST_SKIP() << "the ffmpeg program is not installed";
    }
    recording_ = directory_.Path() / "show.mkv";
    ASSERT_TRUE(MakeRecording(recording_, RecordingLayouts()[1], 0.0, FirstSound::kBeeps));
    const ProgramRun analysed = Cut({"-q", recording_.string()});
    ASSERT_EQ(analysed.exitCode, 0) << analysed.err;
    report_ = OnlyReport(analysed);
    ASSERT_EQ(report_.commercial.size(), 1u);
    break_ = report_.commercial[0];
  }

  // The beeps of the recording that lie outside the break, from 10 s on
  // (the one at 0 has no quiet before it).
  std::vector<double> ProgrammeBeeps() const {
    std::vector<double> beeps;
    for (double at = 10.0; at < test::DurationOf(recording_); at += 10.0) {
      if (at < break_.start || at > break_.end) {
        beeps.push_back(at);
      }
    }
    return beeps;
  }

  TemporaryDirectory directory_;
  std::filesystem::path recording_;
  AnalysisReport report_;
  Segment break_;
};

TEST_F(PlayerProgramTest, MplayerSkipsTheBreakWithActionZeroAndMutesItWithOne) {
  if (!Installed("/usr/bin/mplayer")) {
    GTEST_SKIP() << "mplayer is not installed";
  }
  for (const int action : {0, 1}) {
    SCOPED_TRACE("--edl-action " + std::to_string(action));
    const ProgramRun wrote = Cut({"-q", "--sidecar", "--force", "--edl-action",
                                  std::to_string(action), recording_.string()});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.err;
    const auto played = directory_.Path() / ("played" + std::to_string(action) + ".wav");
    // As fast as it decodes, writing what it plays; MPlayer applies an edit
    // list only to recordings with video.
    const ProgramRun run =
        test::RunProgram({"/usr/bin/mplayer", "-nolirc", "-really-quiet", "-noconfig", "all",
                          "-benchmark", "-vo", "null", "-ao", "pcm:fast:file=" + played.string(),
                          "-edl", (directory_.Path() / "show.edl").string(), recording_.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // MPlayer lands at a keyframe at or after the break's end: up to one
    // keyframe interval (2 s) of programme is not played.
    const double skipped = test::DurationOf(recording_) - test::DurationOf(played);
    if (action == 0) {
      EXPECT_GE(skipped, break_.end - break_.start - 0.1);
      EXPECT_LE(skipped, break_.end - break_.start + 2.1);
    } else {
      EXPECT_NEAR(skipped, 0.0, 0.1);
    }
    // Each beep heard, placed back on the recording's time, against those
    // outside the break; skipping, MPlayer's sound resumes somewhere in the
    // keyframe interval after it, so a beep there may be lost.
    const auto uncertain = [&](double at) {
      return action == 0 && at > break_.end && at <= break_.end + 2.0;
    };
    std::vector<double> heard;
    for (const double at : test::BeepTimes(played, 0, 1.0)) {
      const double recorded = at < break_.start || action != 0 ? at : at + skipped;
      if (!uncertain(recorded)) {
        heard.push_back(recorded);
      }
    }
    std::vector<double> expected;
    for (const double at : ProgrammeBeeps()) {
      if (!uncertain(at)) {
        expected.push_back(at);
      }
    }
    ASSERT_EQ(heard.size(), expected.size()) << testing::PrintToString(heard);
    for (std::size_t i = 0; i < heard.size(); ++i) {
      EXPECT_NEAR(heard[i], expected[i], 0.1);
    }
  }
}

TEST_F(PlayerProgramTest, MpvSkipsTheCommercialChapterFromTheFileOrAChapterFile) {
  if (!Installed("/usr/bin/mpv")) {
    GTEST_SKIP() << "mpv is not installed";
  }
  const ProgramRun chaptered =
      Cut({"-q", "--chapters-into", (directory_.Path() / "chaptered.mkv").string(),
           recording_.string()});
  ASSERT_EQ(chaptered.exitCode, 0) << chaptered.err;
  const ProgramRun chapterFile =
      Cut({"-q", "--sidecar", "--format", "ffmetadata", recording_.string()});
  ASSERT_EQ(chapterFile.exitCode, 0) << chapterFile.err;
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {"chapters in the file", {(directory_.Path() / "chaptered.mkv").string()}},
      {"a chapter file beside it",
       {"--chapters-file=" + (directory_.Path() / "show.chapters.txt").string(),
        recording_.string()}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> command = {"/usr/bin/mpv",
                                        "--no-config",
                                        "--no-video",
                                        "--ao=null",
                                        "--speed=100",
                                        "--msg-level=all=warn,tessaly_skip_commercials=info",
                                        "--script=" + std::string(TESSALY_MPV_SCRIPT)};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = test::RunProgram(command);
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    const std::string said = run.out + run.err;
    const std::size_t at = said.find("skipped the commercial from ");
    ASSERT_NE(at, std::string::npos) << c.name << ": " << said;
    double from = 0.0;
    double to = 0.0;
    double playing = 0.0;
    ASSERT_EQ(std::sscanf(said.c_str() + at,
                          "skipped the commercial from %lf to %lf s (playing from %lf s)", &from,
                          &to, &playing),
              3)
        << said;
    // In this Matroska file (AAC sound, video with reordered frames) mpv
    // puts the chapters 20 ms early, although they are stored at the
    // break's times; the cause was not found.
    EXPECT_NEAR(from, break_.start, 0.05) << c.name;
    EXPECT_NEAR(to, break_.end, 0.05) << c.name;
    // Played at a hundred times real time (untimed, the script could miss
    // a chapter between two looks), it may be a little further on when it
    // says so.
    EXPECT_GE(playing, break_.end - 0.05) << c.name;
    EXPECT_LT(playing, break_.end + 0.5) << c.name;
  }
}

}  // namespace
}  // namespace tessaly::cut
