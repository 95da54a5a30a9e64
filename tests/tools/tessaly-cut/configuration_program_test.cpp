// SPDX-License-Identifier: MIT
// tessaly-cut with a configuration file: options for every run, sections
// for the channels recordings come from, and what -v says applied.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"
#include "tests/tools/result_parsers.h"
#include "tests/tools/tessaly-cut/cut_program.h"

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::TemporaryDirectory;

// A minute of the demo as a DVB transport stream of the service `service`.
fs::path TransportStreamOf(const TemporaryDirectory& directory, const std::string& name,
                           const std::string& service) {
  const fs::path path = directory.Path() / name;
  EXPECT_TRUE(test::Transcode(
      DemoRecording(),
      {"-t", "60", "-c:a", "mp2", "-metadata", "service_name=" + service, "-f", "mpegts"}, path));
  return path;
}

TEST(ConfigurationProgramTest, AChannelsSectionAppliesToItsRecordingsOnly) {
  if (test::FfmpegProgram().empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const TemporaryDirectory directory;
  const fs::path first = TransportStreamOf(directory, "first.ts", "Das Erste HD");
  const fs::path other = TransportStreamOf(directory, "other.ts", "ZDF");
  const fs::path vdrFolder = directory.Path() / "Film" / "2024-01-05.20.15.1-0.rec";
  fs::create_directories(vdrFolder);
  fs::copy_file(other, vdrFolder / "00001.ts");
  directory.Write("Film/2024-01-05.20.15.1-0.rec/info", "C S19.2E-1-1019-10301 Das Erste HD\n");
  const fs::path configuration =
      directory.Write("cut.conf", "edl-action = 0\n[channel das erste hd]\nmode = 11\n");

  const ProgramRun run = Cut({"-v", "--config", configuration.string(), first.string(),
                              other.string(), (vdrFolder / "00001.ts").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = test::Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(test::ParseJsonReport(lines[0]).value().mode, 11);
  EXPECT_EQ(test::ParseJsonReport(lines[1]).value().mode, 10);
  EXPECT_EQ(test::ParseJsonReport(lines[2]).value().mode, 11) << "the VDR info file's channel";
  EXPECT_TRUE(Contains(run.err, "tessaly-cut: configuration file " + configuration.string()))
      << run.err;
  EXPECT_TRUE(Contains(run.err, first.string() +
                                    ": channel \"Das Erste HD\" (from the stream's service name): "
                                    "[channel das erste hd] of " +
                                    configuration.string() + " (line 2) applied"))
      << run.err;
  EXPECT_TRUE(Contains(run.err, other.string() +
                                    ": channel \"ZDF\" (from the stream's service "
                                    "name): no [channel] section for it in " +
                                    configuration.string()))
      << run.err;
  EXPECT_TRUE(Contains(run.err, "(from the VDR info file): [channel das erste hd]")) << run.err;

  // The command line wins over the file and the section.
  const ProgramRun overridden =
      Cut({"--config", configuration.string(), "--mode", "10", first.string()});
  ASSERT_EQ(overridden.exitCode, 0) << overridden.err;
  EXPECT_EQ(OnlyReport(overridden).mode, 10);
}

TEST(ConfigurationProgramTest, TheUsersFileIsReadAndABadOneStopsTheRun) {
  const TemporaryDirectory home;
  fs::create_directories(home.Path() / "tessaly");
  home.Write("tessaly/cut.conf", "format = csv\n");
  const ProgramRun csv =
      test::RunProgram({"/usr/bin/env", "XDG_CONFIG_HOME=" + home.Path().string(),
                        TESSALY_CUT_PROGRAM, DemoRecording().string()});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  EXPECT_TRUE(csv.out.starts_with("input,list,start,end,length\n")) << csv.out;

  home.Write("tessaly/cut.conf", "format = csv\noutput = stolen.json\n");
  const ProgramRun refused =
      test::RunProgram({"/usr/bin/env", "XDG_CONFIG_HOME=" + home.Path().string(),
                        TESSALY_CUT_PROGRAM, DemoRecording().string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "tessaly-cut: " + (home.Path() / "tessaly/cut.conf").string() +
                             ":2: output can only be given on the command line: a configuration "
                             "file cannot name an output, an input or the filter module\n");
  EXPECT_EQ(refused.out, "");
  const ProgramRun help = test::RunProgram(
      {"/usr/bin/env", "XDG_CONFIG_HOME=" + home.Path().string(), TESSALY_CUT_PROGRAM, "--help"});
  EXPECT_EQ(help.exitCode, 0) << "--help whatever the file holds";
}

}  // namespace
}  // namespace tessaly::cut
