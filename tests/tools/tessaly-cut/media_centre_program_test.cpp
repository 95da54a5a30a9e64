// SPDX-License-Identifier: MIT
// tessaly-cut as media-centre setups use it: recordings with several audio
// tracks or only 5.1 sound, the frame-counting formats and the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"
#include "tests/tools/rendered_picture.h"
#include "tests/tools/result_parsers.h"
#include "tests/tools/tessaly-cut/cut_program.h"
#include "tools/formats/timeline_svg_writer.h"
#include "tools/make-demo-recording/wav_writer.h"

namespace tessaly::cut {
namespace {

using test::ProgramRun;
using test::TemporaryDirectory;

// The demo recording as 5.1: its stereo in the front channels, the centre,
// LFE and surrounds silent.
void WriteFiveOneDemo(const std::filesystem::path& path) {
  const tools::DemoRecording demo(48000, 1);
  tools::WavWriter writer(path.string(), demo.SampleRate(), 6);
  std::vector<std::int16_t> six;
  demo.Render([&](std::span<const std::int16_t> stereo) {
    six.assign(3 * stereo.size(), 0);
    for (std::size_t n = 0; n < stereo.size() / 2; ++n) {
      six[6 * n] = stereo[2 * n];
      six[6 * n + 1] = stereo[2 * n + 1];
    }
    writer.Write(six);
  });
  writer.Finish();
}

TEST(MediaCentreProgramTest, FiveOneCopyOfAStereoRecordingGivesTheSameSegments) {
  const TemporaryDirectory directory;
  const auto surround = directory.Path() / "demo51.wav";
  WriteFiveOneDemo(surround);
  const ProgramRun stereoRun = Cut({"-q", DemoRecording().string()});
  const ProgramRun surroundRun = Cut({"-v", surround.string()});
  ASSERT_EQ(stereoRun.exitCode, 0) << stereoRun.err;
  ASSERT_EQ(surroundRun.exitCode, 0) << surroundRun.err;
  const AnalysisReport stereo = OnlyReport(stereoRun);
  const AnalysisReport fromSurround = OnlyReport(surroundRun);
  ExpectTheDemoBreak(stereo, 1.0);
  EXPECT_EQ(fromSurround.programme, stereo.programme);
  EXPECT_EQ(fromSurround.commercial, stereo.commercial);
  EXPECT_TRUE(Contains(surroundRun.err,
                       "downmixed to stereo at the programme's level (FL>L, FR>R, FC>L+R -3 dB, "
                       "LFE dropped, BL>L -3 dB, BR>R -3 dB; not normalised, clipped to 16 bits)"))
      << surroundRun.err;
}

TEST(MediaCentreProgramTest, DvbRecordingUsesTheStereoTrackNotTheFirstListedFiveOne) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto ts = directory.Path() / "dvb.ts";
  // Track 0: 5.1 AC-3 at 448 kbit/s, the one FFmpeg prefers; track 1:
  // stereo MP2 at 192 kbit/s.
  ASSERT_TRUE(test::Transcode(
      DemoRecording(),
      {"-filter_complex", "[0:a]pan=5.1(side)|FL=c0|FR=c1[six]", "-map", "[six]", "-map", "0:a",
       "-c:a:0", "ac3", "-b:a:0", "448k", "-c:a:1", "mp2", "-b:a:1", "192k", "-f", "mpegts"},
      ts));
  const ProgramRun run = Cut({"-v", ts.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Contains(run.err,
                       ": audio stream #1 (mp2, stereo, 48000 Hz) chosen: its 2 channels at 48000 "
                       "Hz reach the filter unconverted (FFmpeg's best stream would be #0 (ac3, "
                       "5.1(side), 48000 Hz))"))
      << run.err;
  EXPECT_TRUE(Contains(run.err, ": audio stream #1: 48000 Hz stereo")) << run.err;
  ExpectTheDemoBreak(OnlyReport(run), 1.0);
}

TEST(MediaCentreProgramTest, FrameFormatsCountAt25WithoutVideo) {
  const TemporaryDirectory directory;
  const auto out = directory.Path() / "out";
  const ProgramRun run = Cut(
      {"-v", "--format", "json,txt,marks", "--output-dir", out.string(), DemoRecording().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "no video stream: frames counted at 25 per second")) << run.err;
  const std::string name = DemoRecording().filename().string();
  const auto json = test::ParseJsonReport(test::Lines(ReadFile(out / (name + ".json"))).at(0));
  ASSERT_TRUE(json);
  ExpectTheDemoBreak(*json, 1.0);
  const Segment& found = json->commercial.at(0);

  const auto list = test::ParseFrameList(ReadFile(out / (name + ".txt")));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->rateHundredths, 2500);
  EXPECT_NEAR(static_cast<double>(list->frames), json->durationSeconds * 25, 0.5);
  ASSERT_EQ(list->breaks.size(), 1u);
  EXPECT_NEAR(list->breaks[0].first / 25.0, found.start, 0.02);
  EXPECT_NEAR(list->breaks[0].second / 25.0, found.end, 0.02);

  const auto marks = test::ParseVdrMarks(ReadFile(out / (name + ".marks")), 25.0);
  ASSERT_TRUE(marks);
  ASSERT_EQ(marks->size(), 3u);
  EXPECT_EQ((*marks)[0], 0);
  EXPECT_NEAR((*marks)[1] / 25.0, found.start, 0.02);
  EXPECT_NEAR((*marks)[2] / 25.0, found.end, 0.02);
}

TEST(MediaCentreProgramTest, FrameFormatsCountAtTheVideoFrameRate) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto wav = directory.Path() / "a.wav";
  const auto ts = directory.Path() / "tv.ts";
  test::WriteWav(wav, 48000, 2, test::TestSignal(48000, 2, 48000 * 4));
  ASSERT_TRUE(test::Transcode(
      wav,
      {"-f", "lavfi", "-i", "testsrc=size=64x36:rate=30000/1001", "-map", "1:v", "-map", "0:a",
       "-c:v", "mpeg2video", "-c:a", "mp2", "-shortest", "-f", "mpegts"},
      ts));
  const ProgramRun run = Cut({"-v", "-f", "txt", ts.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "frames counted at the video's 30000/1001 per second")) << run.err;
  const auto list = test::ParseFrameList(run.out);
  ASSERT_TRUE(list) << run.out;
  EXPECT_EQ(list->rateHundredths, 2997);
}

TEST(MediaCentreProgramTest, SvgOfTheDemoShowsItsBreakWhereItIs) {
  const TemporaryDirectory directory;
  const auto out = directory.Path() / "out";
  const ProgramRun run =
      Cut({"-q", "-f", "json,svg", "--output-dir", out.string(), DemoRecording().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string name = DemoRecording().filename().string();
  const auto json = test::ParseJsonReport(test::Lines(ReadFile(out / (name + ".json"))).at(0));
  ASSERT_TRUE(json);
  const AnalysisReport& report = *json;
  ExpectTheDemoBreak(report, 1.0);
  const auto svg = out / (name + ".svg");
  const std::string text = ReadFile(svg);
  EXPECT_TRUE(Contains(text, "<polyline points=\"")) << "a level curve from the decoded audio";
  EXPECT_TRUE(Contains(text, "3:10.3 \u2013 5:09.5")) << "the break's times written out";

  if (test::Installed("/usr/bin/xmllint")) {
    const ProgramRun lint = test::RunProgram({"/usr/bin/xmllint", "--noout", svg.string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
  }
  if (!test::Installed("/usr/bin/rsvg-convert") || test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) or ffmpeg is not installed";
  }
  const picture::TimelineLayout layout = picture::LayoutFor(TimelineDataOf(report));
  const test::RenderedPicture rendered(text, directory.Path(), layout.width, layout.height);
  ASSERT_TRUE(rendered.Ok());
  const double band = (layout.bandTop + layout.bandBottom) / 2;
  const double inBreak = (DemoBreak().startSeconds + DemoBreak().endSeconds) / 2;
  EXPECT_EQ(rendered.At(layout.XAt(inBreak), band), test::FromHex(picture::kCommercialColour));
  EXPECT_EQ(rendered.At(layout.XAt(100.0), band), test::FromHex(picture::kProgrammeColour));
  EXPECT_EQ(rendered.At(layout.XAt(400.0), band), test::FromHex(picture::kProgrammeColour));
}

std::vector<std::string> FilesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MediaCentreProgramTest, SidecarsBesideTheRecordingReplaceOnlyTheirOwn) {
  const TemporaryDirectory directory;
  const auto recording = directory.Path() / "The Matrix.wav";
  std::filesystem::create_symlink(std::filesystem::absolute(DemoRecording()), recording);
  const auto edl = directory.Path() / "The Matrix.edl";
  const auto txt = directory.Path() / "The Matrix.txt";

  const ProgramRun first = Cut({"-q", "--sidecar", recording.string()});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, "");
  const auto lines = test::ParseEdl(ReadFile(edl));
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ((*lines)[0].action, 3);
  EXPECT_NEAR((*lines)[0].start, DemoBreak().startSeconds, 1.0);

  // Its own edit list is replaced; someone else's frame list is not, and
  // then nothing of that input is written.
  const std::string foreign = "FILE PROCESSING COMPLETE 10 FRAMES AT 2500\n---\n1\t2\n";
  std::ofstream(txt, std::ios::binary) << foreign;
  std::filesystem::remove(edl);
  const ProgramRun refused =
      Cut({"-q", "--sidecar", "--format", "edl,txt", "--edl-action", "0", recording.string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(Contains(refused.err,
                       txt.string() +
                           " exists and was not written by tessaly-cut (to let tessaly-cut take "
                           "it over, move it aside or run once with --force)"))
      << refused.err;
  EXPECT_EQ(ReadFile(txt), foreign);
  EXPECT_FALSE(std::filesystem::exists(edl)) << "all of an input's sidecars or none";

  const ProgramRun forced = Cut({"-q", "--sidecar", "--force", "--format", "edl,txt,marks,svg",
                                 "--edl-action", "0", recording.string()});
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_TRUE(test::ParseFrameList(ReadFile(txt)));
  EXPECT_EQ(test::ParseEdl(ReadFile(edl)).value().at(0).action, 0);
  const ProgramRun again =
      Cut({"-q", "--sidecar", "--format", "edl,txt,marks,svg", recording.string()});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(FilesIn(directory.Path()),
            (std::vector<std::string>{".tessaly-cut-sidecars", ".tessaly-cut-sidecars.lock",
                                      "The Matrix.breaks.svg", "The Matrix.edl", "The Matrix.marks",
                                      "The Matrix.txt", "The Matrix.wav"}))
      << "no partial files left behind";
}

}  // namespace
}  // namespace tessaly::cut
