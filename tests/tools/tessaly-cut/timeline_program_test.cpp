// SPDX-License-Identifier: MIT
// tessaly-cut on transport streams as DVRs write them, each compared with
// the same recording whole and undamaged: audio that starts after the video,
// damaged and lost packets, a timestamp discontinuity, the 33-bit wrap, a
// VDR recording in pieces, and a recording still being written.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"
#include "tests/tools/result_parsers.h"
#include "tests/tools/tessaly-cut/cut_program.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace tessaly::cut {
namespace {

using test::ProgramRun;
using test::TemporaryDirectory;

constexpr double kFrame = 1.0 / 25;  // the generated video's frame
constexpr std::size_t kTsPacket = 188;

// ffmpeg with `arguments` after its quiet, overwriting options.
bool Ffmpeg(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {test::FfmpegProgram(), "-v", "error", "-y"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return test::RunProgram(command).exitCode == 0;
}

// The demo recording as a DVB-like TS: 25 fps MPEG-2 video from 0 s, MP2
// audio from `audioDelay` on, the whole muxed with `muxing` (e.g. an
// -output_ts_offset); `audioFrom` and `audioSeconds` take a part of it.
bool DemoTs(const std::filesystem::path& out, double audioDelay,
            const std::vector<std::string>& muxing = {}, double audioFrom = 0.0,
            double audioSeconds = 0.0) {
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25"};
  if (audioDelay != 0.0)
    arguments.insert(arguments.end(), {"-itsoffset", std::to_string(audioDelay)});
  if (audioFrom != 0.0) arguments.insert(arguments.end(), {"-ss", std::to_string(audioFrom)});
  arguments.insert(arguments.end(), {"-i", DemoRecording().string(), "-map", "0:v", "-map", "1:a",
                                     "-c:v", "mpeg2video", "-c:a", "mp2", "-b:a", "192k"});
  if (audioSeconds > 0.0) {
    arguments.insert(arguments.end(), {"-t", std::to_string(audioSeconds)});
  } else {
    arguments.push_back("-shortest");
  }
  arguments.insert(arguments.end(), muxing.begin(), muxing.end());
  arguments.insert(arguments.end(), {"-f", "mpegts", out.string()});
  return Ffmpeg(arguments);
}

std::vector<char> Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& path, const char* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(data, static_cast<std::streamsize>(size));
}

// Where a stream's first timestamp lies on the file's timeline (seconds
// after the container's start), as FFmpeg reads the file.
double StreamStart(const std::filesystem::path& path, AVMediaType type) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1.0;
  double start = -1.0;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (index >= 0 && format->start_time != AV_NOPTS_VALUE) {
      const AVStream& stream = *format->streams[index];
      start = static_cast<double>(stream.start_time) * av_q2d(stream.time_base) -
              static_cast<double>(format->start_time) / AV_TIME_BASE;
    }
  }
  avformat_close_input(&format);
  return start;
}

// The video stream's length in frames at 25 per second, as FFmpeg reads
// the file.
long long VideoFrames(const std::filesystem::path& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
  long long frames = -1;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0 && format->streams[index]->duration != AV_NOPTS_VALUE) {
      const AVStream& stream = *format->streams[index];
      frames = std::llround(static_cast<double>(stream.duration) * av_q2d(stream.time_base) * 25);
    }
  }
  avformat_close_input(&format);
  return frames;
}

// The demo's one break as the WAV gives it: times from its first sample.
Segment WavBreak() {
  const ProgramRun run = Cut({"-q", DemoRecording().string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const AnalysisReport report = OnlyReport(run);
  EXPECT_EQ(report.commercial.size(), 1u);
  return report.commercial.empty() ? Segment{} : report.commercial[0];
}

void ExpectBreakNear(const AnalysisReport& report, double start, double end, double tolerance) {
  ASSERT_EQ(report.commercial.size(), 1u);
  EXPECT_NEAR(report.commercial[0].start, start, tolerance);
  EXPECT_NEAR(report.commercial[0].end, end, tolerance);
}

class TimelineProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    if (test::FfmpegProgram().empty()) GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  TemporaryDirectory directory_;
};

TEST_F(TimelineProgramTest, LateAudioEveryFormatIsOnTheFilesTimeline) {
  const auto ts = directory_.Path() / "late.ts";
  ASSERT_TRUE(DemoTs(ts, 5.0));
  const double audioStart = StreamStart(ts, AVMEDIA_TYPE_AUDIO);
  const double videoStart = StreamStart(ts, AVMEDIA_TYPE_VIDEO);
  ASSERT_NEAR(audioStart, 5.0, 0.1);
  const Segment wav = WavBreak();
  const double start = wav.start + audioStart;
  const double end = wav.end + audioStart;

  const auto out = directory_.Path() / "out";
  const ProgramRun run = Cut(
      {"-v", "-f", "json,edl,ffmetadata,csv,txt,marks", "--output-dir", out.string(), ts.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "the audio starts at 0:00:0")) << run.err;
  const std::string name = "late.ts";

  const auto json = test::ParseJsonReport(test::Lines(ReadFile(out / (name + ".json"))).at(0));
  ASSERT_TRUE(json) << ReadFile(out / (name + ".json"));
  ExpectBreakNear(*json, start, end, kFrame);
  // The filter's own seconds stay there for hosts, from its first sample.
  ASSERT_TRUE(json->filterSeconds);
  ASSERT_EQ(json->filterSeconds->commercial.size(), 1u);
  EXPECT_NEAR(json->filterSeconds->commercial[0].start, wav.start, 0.1);
  EXPECT_NEAR(json->filterSeconds->commercial[0].end, wav.end, 0.1);
  EXPECT_TRUE(json->holes.empty());

  const auto edl = test::ParseEdl(ReadFile(out / (name + ".edl")));
  ASSERT_TRUE(edl && edl->size() == 1u);
  EXPECT_NEAR(edl->at(0).start, start, kFrame);
  EXPECT_NEAR(edl->at(0).end, end, kFrame);

  const auto chapters = test::ParseFfmetadata(ReadFile(out / (name + ".ffmetadata")));
  ASSERT_TRUE(chapters && chapters->size() == 3u);
  EXPECT_NEAR(chapters->at(1).startMs / 1000.0, start, kFrame);
  EXPECT_NEAR(chapters->at(1).endMs / 1000.0, end, kFrame);

  const auto rows = test::ParseCsv(ReadFile(out / (name + ".csv")));
  ASSERT_TRUE(rows && rows->size() == 3u);
  EXPECT_NEAR(rows->at(1).start, start, kFrame);
  EXPECT_NEAR(rows->at(1).end, end, kFrame);

  // Frames are the video's, counted from its first, and as many as it has
  // (the video runs 5 s longer than the audio).
  const auto list = test::ParseFrameList(ReadFile(out / (name + ".txt")));
  ASSERT_TRUE(list && list->breaks.size() == 1u);
  EXPECT_EQ(list->frames, VideoFrames(ts));
  EXPECT_GT(list->frames, std::llround(json->filterSeconds->durationSeconds * 25) + 100);
  EXPECT_NEAR(list->breaks[0].first, (start - videoStart) * 25, 1.0);
  EXPECT_NEAR(list->breaks[0].second, (end - videoStart) * 25, 1.0);
  const auto marks = test::ParseVdrMarks(ReadFile(out / (name + ".marks")), 25.0);
  ASSERT_TRUE(marks && marks->size() == 3u) << ReadFile(out / (name + ".marks"));
  EXPECT_EQ(marks->at(0), 0);
  EXPECT_NEAR(marks->at(1), (start - videoStart) * 25, 1.0);
  EXPECT_NEAR(marks->at(2), (end - videoStart) * 25, 1.0);
}

// Damage in three places: every third packet lost, the others with flipped
// payload bytes, 300 packets each.
void Damage(std::vector<char>& ts) {
  const std::size_t packets = ts.size() / kTsPacket;
  for (const double where : {0.15, 0.45, 0.8}) {
    const auto first = static_cast<std::size_t>(where * static_cast<double>(packets));
    for (std::size_t k = first; k < first + 300 && k < packets; ++k) {
      char* packet = ts.data() + k * kTsPacket;
      if (k % 3 == 0) {
        packet[1] = 0x1f;  // the null PID: the packet is gone
        packet[2] = static_cast<char>(0xff);
      } else {
        for (std::size_t j = 8; j < kTsPacket; j += 7)
          packet[j] = static_cast<char>(packet[j] ^ 0x5a);
      }
    }
  }
}

TEST_F(TimelineProgramTest, DamagedPacketsLeaveTheBreakWhereTheUndamagedFileHasIt) {
  const auto whole = directory_.Path() / "whole.ts";
  const auto damaged = directory_.Path() / "damaged.ts";
  ASSERT_TRUE(DemoTs(whole, 5.0));
  std::vector<char> bytes = Bytes(whole);
  Damage(bytes);
  WriteBytes(damaged, bytes.data(), bytes.size());
  const ProgramRun reference = Cut({"-q", whole.string()});
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  const AnalysisReport undamaged = OnlyReport(reference);
  ASSERT_EQ(undamaged.commercial.size(), 1u);
  // In chunks on several threads and in one sequential decode alike.
  for (const char* threads : {"1", "4"}) {
    const ProgramRun run = Cut({"-v", "--decode-threads", threads, damaged.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const AnalysisReport report = OnlyReport(run);
    ExpectBreakNear(report, undamaged.commercial[0].start, undamaged.commercial[0].end, 0.1);
    EXPECT_GE(report.holes.size(), 3u) << threads;
    for (const TimelineHole& hole : report.holes) {
      EXPECT_GT(hole.length, 0.0);
      EXPECT_LT(hole.start, undamaged.durationSeconds);
    }
    EXPECT_TRUE(Contains(run.err, "audio missing at 0:")) << run.err;
    EXPECT_NEAR(report.durationSeconds, undamaged.durationSeconds, 0.1) << threads;
  }
}

struct ClockCase {
  const char* name;
  int jumps;
};

// A recording whose clock jumps half-way (two pieces, the second muxed an
// hour and a half later, concatenated) and one that crosses the 33-bit wrap
// (26.5 hours at 90 kHz) 200 s in: times run on as in the WAV.
class ClockProgramTest : public TimelineProgramTest,
                         public testing::WithParamInterface<ClockCase> {};

TEST_P(ClockProgramTest, TimesRunOnAcrossTheClock) {
  const auto ts = directory_.Path() / "clock.ts";
  if (GetParam().jumps > 0) {
    const auto first = directory_.Path() / "first.ts";
    const auto second = directory_.Path() / "second.ts";
    ASSERT_TRUE(DemoTs(first, 0.0, {}, 0.0, 250.0));
    ASSERT_TRUE(DemoTs(second, 0.0, {"-output_ts_offset", "5000"}, 250.0));
    std::vector<char> bytes = Bytes(first);
    const std::vector<char> rest = Bytes(second);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    WriteBytes(ts, bytes.data(), bytes.size());
  } else {
    const double wrap = 8589934592.0 / 90000.0;
    ASSERT_TRUE(DemoTs(ts, 0.0, {"-output_ts_offset", std::to_string(wrap - 200.0)}));
  }
  const Segment wav = WavBreak();
  const double audioStart = StreamStart(ts, AVMEDIA_TYPE_AUDIO);
  const ProgramRun run = Cut({"-q", ts.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const AnalysisReport report = OnlyReport(run);
  ExpectBreakNear(report, wav.start + audioStart, wav.end + audioStart, kFrame);
  EXPECT_EQ(report.timestampJumps, GetParam().jumps);
  EXPECT_NEAR(report.durationSeconds, 489.8 + audioStart, 0.5);
  for (const auto& list : {report.programme, report.commercial}) {
    for (const Segment& segment : list) {
      EXPECT_GE(segment.start, 0.0);
      EXPECT_GT(segment.end, segment.start);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Clocks, ClockProgramTest,
                         testing::Values(ClockCase{"Discontinuity", 1}, ClockCase{"Wrap", 0}),
                         [](const testing::TestParamInfo<ClockCase>& info) {
                           return std::string(info.param.name);
                         });

// VDR's index: one 8-byte entry per video frame, a 40-bit offset into its
// piece, the "independent" bit and the 16-bit piece number (tIndexTs).
std::vector<char> VdrIndex(const std::filesystem::path& whole,
                           const std::vector<std::size_t>& cuts) {
  std::vector<char> index;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, whole.c_str(), nullptr, nullptr) < 0) return index;
  const int video = avformat_find_stream_info(format, nullptr) >= 0
                        ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                        : -1;
  AVPacket* packet = av_packet_alloc();
  while (video >= 0 && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == video && packet->pos >= 0) {
      const auto position = static_cast<std::size_t>(packet->pos);
      std::uint64_t number = 1;
      while (number < cuts.size() && position >= cuts[number]) ++number;
      const std::uint64_t entry =
          (position - cuts[number - 1]) |
          (static_cast<std::uint64_t>((packet->flags & AV_PKT_FLAG_KEY) != 0) << 47) |
          (number << 48);
      for (int b = 0; b < 8; ++b) index.push_back(static_cast<char>(entry >> (8 * b) & 0xff));
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return index;
}

TEST_F(TimelineProgramTest, VdrRecordingInPiecesGetsTheMarksOfTheWholeFile) {
  const auto whole = directory_.Path() / "whole.ts";
  ASSERT_TRUE(DemoTs(whole, 5.0));
  const std::vector<char> bytes = Bytes(whole);
  const auto folder = directory_.Path() / "The_News" / "2024-01-05.20.15.1-0.rec";
  std::filesystem::create_directories(folder);
  const std::size_t packets = bytes.size() / kTsPacket;
  const std::vector<std::size_t> cuts = {0, packets / 3 * kTsPacket, 2 * packets / 3 * kTsPacket,
                                         bytes.size()};
  const char* names[] = {"00001.ts", "00002.ts", "00003.ts"};
  for (std::size_t i = 0; i < 3; ++i) {
    WriteBytes(folder / names[i], bytes.data() + cuts[i], cuts[i + 1] - cuts[i]);
  }
  const std::vector<char> index = VdrIndex(whole, cuts);
  ASSERT_GT(index.size(), 8u * 12000);
  WriteBytes(folder / "index", index.data(), index.size());
  {
    std::ofstream info(folder / "info");
    info << "C S19.2E-1-1011-11100 Das Erste\nT The News\nF 25\nP 50\nL 99\n";
  }

  const ProgramRun one = Cut({"-q", "-f", "marks", whole.string()});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  ASSERT_EQ(test::Lines(one.out).size(), 3u) << one.out;
  EXPECT_EQ(test::Lines(one.out).at(0), "0:00:00.01");
  // The folder, or any of its pieces, is the whole recording; the marks go
  // into the folder.
  for (const std::filesystem::path& named : {folder, folder / "00002.ts"}) {
    std::filesystem::remove(folder / "marks");
    const ProgramRun run = Cut({"-q", "--sidecar", "-f", "marks", named.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(folder / "marks"), one.out) << named;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "00002.marks"));
  // The frame list counts the frames VDR's index holds.
  const ProgramRun list = Cut({"-q", "-f", "txt", folder.string()});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  const auto frames = test::ParseFrameList(list.out);
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->frames, static_cast<long long>(index.size() / 8));
}

// Writes `bytes` into `path` in pieces, a little faster than real time
// for the demo's 490 s: all of it in about seven seconds.
void WriteGrowing(const std::filesystem::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  const std::size_t step = 2000 * kTsPacket;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(step, bytes.size() - at)));
    out.flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
}

TEST_F(TimelineProgramTest, FollowingAGrowingRecordingGivesTheFinishedFilesResult) {
  const auto whole = directory_.Path() / "whole.ts";
  ASSERT_TRUE(DemoTs(whole, 5.0));
  const std::vector<char> bytes = Bytes(whole);
  const ProgramRun finished = Cut({"-q", "-f", "json", whole.string()});
  ASSERT_EQ(finished.exitCode, 0) << finished.err;
  const AnalysisReport expected = OnlyReport(finished);

  const auto growing = directory_.Path() / "growing.ts";
  std::thread writer(WriteGrowing, growing, bytes);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const ProgramRun followed = Cut({"-q", "--follow", "--follow-idle", "3", growing.string()});
  writer.join();
  ASSERT_EQ(followed.exitCode, 0) << followed.err;
  AnalysisReport report = OnlyReport(followed);
  report.input = expected.input;
  EXPECT_EQ(report, expected);

  // Without --follow: the result of what there was, a warning and exit code 1.
  const auto second = directory_.Path() / "second.ts";
  std::thread secondWriter(WriteGrowing, second, bytes);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const ProgramRun early = Cut({"-q", second.string()});
  secondWriter.join();
  EXPECT_EQ(early.exitCode, 1) << early.err;
  EXPECT_TRUE(Contains(early.err,
                       "the recording grew while it was analysed; run again when it is complete "
                       "or use --follow"))
      << early.err;
}

}  // namespace
}  // namespace tessaly::cut
