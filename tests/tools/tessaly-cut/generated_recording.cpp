// SPDX-License-Identifier: MIT
#include "tests/tools/tessaly-cut/generated_recording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/tools/media_files.h"
#include "tests/tools/tessaly-cut/cut_program.h"

namespace tessaly::cut {
namespace {

std::string Stamp(int seconds) {
  std::ostringstream text;
  text << "00:" << (seconds / 60 < 10 ? "0" : "") << seconds / 60 << ':'
       << (seconds % 60 < 10 ? "0" : "") << seconds % 60 << ",000";
  return text.str();
}

// One line every ten seconds, ending before `seconds`.
std::filesystem::path WriteSubtitles(const std::filesystem::path& folder, int seconds) {
  const std::filesystem::path path = folder / "lines.srt";
  std::ofstream out(path);
  for (int at = 5, n = 1; at + 2 < seconds; at += 10, ++n) {
    out << n << '\n' << Stamp(at) << " --> " << Stamp(at + 2) << "\nline " << n << "\n\n";
  }
  return path;
}

}  // namespace

void PrintTo(const RecordingLayout& layout, std::ostream* out) {
  *out << layout.extension;
}

const std::vector<RecordingLayout>& RecordingLayouts() {
  static const std::vector<RecordingLayout> layouts = {
      {".ts",
       {"-c:a", "mp2", "-metadata", std::string("service_name=") + kRecordingTitle, "-f", "mpegts"},
       {1, 2, 0, 0}},
      {".mkv",
       {"-bf", "2", "-c:a", "aac", "-c:s", "srt", "-metadata",
        std::string("title=") + kRecordingTitle},
       {1, 2, 1, 0}},
      {".mp4",
       {"-bf", "2", "-c:a", "aac", "-c:s", "mov_text", "-metadata",
        std::string("title=") + kRecordingTitle},
       {1, 2, 1, 0}},
  };
  return layouts;
}

bool MakeRecording(const std::filesystem::path& path, const RecordingLayout& layout, double from,
                   FirstSound first) {
  std::vector<std::string> command = {
      test::FfmpegProgram(), "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
      // One white frame in every 250, at 25 frames per second.
      "color=black:s=64x36:r=25,format=yuv420p,"
      "drawbox=c=white:t=fill:enable='eq(mod(n\\,250)\\,0)'",
      "-ss", std::to_string(from), "-i", DemoRecording().string(), "-f", "lavfi", "-i",
      // 40 ms of 1 kHz at every tenth second.
      "aevalsrc='if(lt(mod(t\\,10)\\,0.04)\\,0.8*sin(2*PI*1000*t)\\,0)':s=48000"};
  const bool subtitles = layout.streams.subtitle > 0;
  if (subtitles) {
    command.insert(
        command.end(),
        {"-i", WriteSubtitles(path.parent_path(), static_cast<int>(480.0 - from)).string()});
  }
  command.insert(command.end(), {"-map", "0:v"});
  if (first == FirstSound::kDemo) {
    command.insert(command.end(), {"-map", "1:a", "-map", "2:a"});
  } else {
    command.insert(command.end(), {"-map", "2:a", "-map", "1:a"});
  }
  if (subtitles) {
    command.insert(command.end(), {"-map", "3:s"});
  }
  // As long as the demo's sound: the picture and the beeps go on for ever,
  // the subtitles end sooner.
  const double seconds = test::DurationOf(DemoRecording()) - from;
  command.insert(command.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-g", "50", "-pix_fmt",
                                 "yuv420p", "-t", std::to_string(seconds)});
  command.insert(command.end(), layout.codecs.begin(), layout.codecs.end());
  command.push_back(path.string());
  const test::ProgramRun made = test::RunProgram(command);
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return made.exitCode == 0;
}

std::string TitleOf(const std::filesystem::path& path) {
  const std::string title = test::TagOf(path, "title");
  return title.empty() ? test::TagOf(path, "service_name") : title;
}

}  // namespace tessaly::cut
