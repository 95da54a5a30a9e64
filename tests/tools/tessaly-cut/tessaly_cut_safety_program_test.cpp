// SPDX-License-Identifier: MIT
// tessaly-cut as a user runs it, on what could destroy files or mislead:
// outputs that are FIFOs, devices, links or inputs, a full disk, names that
// look like URLs or are not UTF-8, options that would analyse nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/temporary_directory.h"
#include "tests/tools/fifo_reader.h"
#include "tests/tools/media_files.h"
#include "tests/tools/result_parsers.h"
#include "tools/formats/file_name_text.h"

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::TemporaryDirectory;

const std::string kCut = TESSALY_CUT_PROGRAM;

ProgramRun Cut(std::vector<std::string> arguments, const std::string& standardInput = "/dev/null") {
  arguments.insert(arguments.begin(), kCut);
  return test::RunProgram(arguments, standardInput);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

AnalysisReport OnlyReport(const std::string& out) {
  const std::vector<std::string> lines = test::Lines(out);
  EXPECT_EQ(lines.size(), 1u) << out;
  const auto report = lines.empty() ? std::nullopt : test::ParseJsonReport(lines[0]);
  EXPECT_TRUE(report) << out;
  return report.value_or(AnalysisReport{});
}

const fs::path& DemoRecording() {
  static const fs::path path = [] {
    const fs::path file = fs::path(TESSALY_TEST_DATA_DIRECTORY) / "demo.wav";
    if (!fs::exists(file)) {
      fs::create_directories(file.parent_path());
      test::RunProgram({TESSALY_DEMO_PROGRAM, file.string()});
    }
    return file;
  }();
  return path;
}

// Loud two-tone audio without a break, `seconds` long.
fs::path Tone(const TemporaryDirectory& directory, const std::string& name, int seconds) {
  const fs::path path = directory.Path() / name;
  test::WriteWav(path, 48000, 2, test::TestSignal(48000, 2, 48000 * seconds));
  return path;
}

TEST(TessalyCutSafetyTest, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsRead) {
  const TemporaryDirectory directory;
  const fs::path recording = Tone(directory, "rec.wav", 1);
  const std::string original = ReadFile(recording);

  ProgramRun run = Cut({"-o", recording.string(), recording.string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tessaly-cut: refusing to write " + recording.string() + ": it is the input " +
                         recording.string() + "\n");
  EXPECT_EQ(ReadFile(recording), original);

  // Standard input redirected from the file that -o names.
  run = Cut({"-o", recording.string(), "-"}, recording.string());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "tessaly-cut: refusing to write " + recording.string() +
                         ": it is the input standard input\n");
  EXPECT_EQ(ReadFile(recording), original);

  // rec's result file would be the recording rec.json.
  const fs::path rec = Tone(directory, "rec", 1);
  const fs::path named = directory.Path() / "rec.json";
  fs::copy_file(recording, named);
  run = Cut({"--output-dir", directory.Path().string(), rec.string(), named.string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "tessaly-cut: refusing to write " + named.string() + ": it is the input " +
                         named.string() + "\n");
  EXPECT_EQ(ReadFile(named), original);
  EXPECT_FALSE(fs::exists(directory.Path() / "rec.json.json"));

  // The sidecar of rec.wav would be the recording rec.edl, even when forced.
  const fs::path edl = directory.Path() / "rec.edl";
  fs::copy_file(recording, edl);
  run = Cut({"--sidecar", "--force", "-f", "edl", recording.string(), edl.string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "tessaly-cut: refusing to write " + edl.string() + ": it is the input " +
                         edl.string() + "\n");
  EXPECT_EQ(ReadFile(edl), original);
}

TEST(TessalyCutSafetyTest, StandardOutputThatIsAnInputIsRefused) {
  const TemporaryDirectory directory;
  const fs::path recording = Tone(directory, "rec.wav", 1);
  const std::string original = ReadFile(recording);
  const ProgramRun run = test::RunProgram(
      {"/bin/sh", "-c", "exec \"$0\" -q \"$1\" >> \"$1\"", kCut, recording.string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err,
            "tessaly-cut: refusing to write the results to standard output: it is the "
            "input " +
                recording.string() + "\n");
  EXPECT_EQ(ReadFile(recording), original);
}

TEST(TessalyCutSafetyTest, OutputsAreWrittenThroughLinksIntoFifosAndDevices) {
  const TemporaryDirectory directory;
  const fs::path recording = Tone(directory, "rec.wav", 1);

  // A symbolic link: the target is written and keeps its mode, the link stays.
  const fs::path target = directory.Write("target.json", "old\n");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  fs::create_symlink(target, directory.Path() / "link.json");
  ProgramRun run = Cut({"-q", "-o", (directory.Path() / "link.json").string(), recording.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(directory.Path() / "link.json"));
  EXPECT_EQ(OnlyReport(ReadFile(target)).input, recording.string());
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // A planted "x.json.part" link is never followed.
  const fs::path victim = directory.Write("victim", "precious\n");
  fs::create_symlink(victim, directory.Path() / "x.json.part");
  run = Cut({"-q", "-o", (directory.Path() / "x.json").string(), recording.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(victim), "precious\n");
  EXPECT_EQ(OnlyReport(ReadFile(directory.Path() / "x.json")).input, recording.string());

  // A FIFO's reader gets the result, and the FIFO stays.
  const fs::path fifo = directory.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::FifoReader reader(fifo);
  run = Cut({"-q", "-o", fifo.string(), recording.string()});
  const std::string received = reader.Finish();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(OnlyReport(received).input, recording.string());
  EXPECT_TRUE(fs::is_fifo(fifo));

  // /dev/stdout is the standard output as it is open: into a pipe, or
  // appended to a log by the shell's ">>".
  run = test::RunProgram(
      {"/bin/sh", "-c", "\"$0\" -q -o /dev/stdout \"$1\" | cat", kCut, recording.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(OnlyReport(run.out).input, recording.string());
  const fs::path log = directory.Write("log", "earlier line\n");
  run = test::RunProgram({"/bin/sh", "-c", "exec \"$0\" -q -o /dev/stdout \"$1\" >> \"$2\"", kCut,
                          recording.string(), log.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string logged = ReadFile(log);
  ASSERT_EQ(logged.rfind("earlier line\n", 0), 0u) << logged;
  EXPECT_EQ(OnlyReport(logged.substr(13)).input, recording.string());

  // A device error fails the run and names the device as given.
  if (fs::is_character_file("/dev/full")) {
    run = Cut({"-q", "-o", "/dev/full", recording.string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err,
              std::string("tessaly-cut: cannot write /dev/full: ") + std::strerror(ENOSPC) + "\n");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
}

TEST(TessalyCutSafetyTest, AFullDiskLeavesNoneOfAnInputsFiles) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) {
    GTEST_SKIP() << "prlimit is not installed";
  }
  const TemporaryDirectory directory;
  // A long name makes the CSV rows, which repeat it, too large for the
  // limit, while the EDL, which does not name the input, fits.
  const fs::path input = directory.Path() / (std::string(200, 'r') + ".wav");
  fs::create_symlink(DemoRecording(), input);
  const fs::path out = directory.Path() / "out";
  fs::create_directory(out);
  const std::vector<std::string> arguments = {
      "/usr/bin/prlimit", "--fsize=700", "--",           kCut,         "-q",
      "--format",         "edl,csv",     "--output-dir", out.string(), input.string()};
  ProgramRun run = test::RunProgram(arguments);
  EXPECT_EQ(run.exitCode, 2);
  const std::string csv = (out / (input.filename().string() + ".csv")).string();
  EXPECT_EQ(run.err, "tessaly-cut: " + input.string() + ": cannot write " + csv + ": " +
                         std::strerror(EFBIG) + "\n");
  EXPECT_TRUE(fs::is_empty(out)) << "neither the EDL nor a temporary file stays";

  // Without the limit both are written.
  run = Cut({"-q", "--format", "edl,csv", "--output-dir", out.string(), input.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_GT(fs::file_size(csv), 700u);
  EXPECT_TRUE(fs::exists(out / (input.filename().string() + ".edl")));
}

TEST(TessalyCutSafetyTest, NamesAreLocalFilesAndDashIsStandardInput) {
  const TemporaryDirectory directory;
  const fs::path oneSecond = Tone(directory, "pipe:0", 1);
  const fs::path twoSeconds = Tone(directory, "two.wav", 2);
  ProgramRun run = Cut({"-q", oneSecond.string()}, twoSeconds.string());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  AnalysisReport report = OnlyReport(run.out);
  EXPECT_EQ(report.input, oneSecond.string());
  EXPECT_EQ(report.durationSeconds, 1.0);

  run = Cut({"-q", "-"}, twoSeconds.string());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  report = OnlyReport(run.out);
  EXPECT_EQ(report.input, "-");
  EXPECT_EQ(report.durationSeconds, 2.0);

  const std::string concatenated = "concat:" + twoSeconds.string() + "|" + twoSeconds.string();
  run = Cut({"-q", concatenated});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "tessaly-cut: " + concatenated + ": cannot open: No such file or directory\n");
}

// The working directory of the program runs while it lives, so that names
// without a folder name files in the test's own directory.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const fs::path& path) : before_(fs::current_path()) {
    fs::current_path(path);
  }
  ~WorkingDirectory() { fs::current_path(before_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  fs::path before_;
};

// One way of reading a recording: its container and codec, and the threads
// it is decoded with (one: sequentially; more: in chunks where exact).
struct ReadingPath {
  const char* name;
  int channels;
  std::vector<std::string> encode;  // ffmpeg arguments; none: the WAV itself
  const char* suffix;
  const char* decodeThreads;
};

void PrintTo(const ReadingPath& path, std::ostream* out) {
  *out << path.name;
}

class UrlLikeNameTest : public ::testing::TestWithParam<ReadingPath> {};

// A name that FFmpeg would take for a URL reading other files (two.*, two
// seconds each) names a file of one second, which is what must be read; or
// the name fails cleanly. Never the audio of another file.
TEST_P(UrlLikeNameTest, ReadsTheFileNamedOrFailsCleanly) {
  const ReadingPath& path = GetParam();
  if (!path.encode.empty() && test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto recording = [&](const std::string& name, int seconds) {
    const fs::path wav = directory.Path() / (name + ".source.wav");
    test::WriteWav(wav, 48000, path.channels,
                   test::TestSignal(48000, path.channels, 48000 * seconds));
    const fs::path coded = directory.Path() / (name + path.suffix);
    if (path.encode.empty()) {
      fs::rename(wav, coded);
    } else {
      EXPECT_TRUE(test::Transcode(wav, path.encode, coded));
    }
    return coded;
  };
  const fs::path one = recording("one", 1);
  recording("two", 2);
  const WorkingDirectory inDirectory(directory.Path());
  const std::vector<std::string> options = {"-q", "--decode-threads", path.decodeThreads};
  const auto run = [&](const std::string& name) {
    std::vector<std::string> arguments = options;
    arguments.push_back(name);
    return Cut(arguments);
  };
  const ProgramRun plain = run(one.filename().string());
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const AnalysisReport expected = OnlyReport(plain.out);
  ASSERT_GT(expected.durationSeconds, 0.5);
  ASSERT_LT(expected.durationSeconds, 1.5);

  const std::string two = std::string("two") + path.suffix;
  for (const std::string& name : {"concat:" + two + "|" + two, "subfile,,start,0,end,0,,:" + two,
                                  "http:" + two, "crypto:" + two}) {
    SCOPED_TRACE(name);
    fs::copy_file(one, directory.Path() / name);
    const ProgramRun named = run(name);
    EXPECT_EQ(named.exitCode, 0) << named.err;
    if (named.exitCode != 0) continue;
    AnalysisReport report = OnlyReport(named.out);
    EXPECT_EQ(report.input, name);
    EXPECT_EQ(report.durationSeconds, expected.durationSeconds);
    report.input = expected.input;
    EXPECT_TRUE(report == expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryDecodingPath, UrlLikeNameTest,
    ::testing::Values(
        ReadingPath{"wav_read_directly", 2, {}, ".wav", "1"},
        ReadingPath{"wav_mono_decoded", 1, {}, ".wav", "4"},
        ReadingPath{"mp2_ts_sequential", 2, {"-c:a", "mp2", "-f", "mpegts"}, ".ts", "1"},
        ReadingPath{"mp2_ts_chunked", 2, {"-c:a", "mp2", "-f", "mpegts"}, ".ts", "4"},
        ReadingPath{"ac3_sequential", 2, {"-c:a", "ac3", "-f", "ac3"}, ".ac3", "1"},
        ReadingPath{"ac3_ts_chunked", 2, {"-c:a", "ac3", "-f", "mpegts"}, ".ts", "4"},
        ReadingPath{
            "aac_ts_sequential", 2, {"-c:a", "aac", "-aac_pns", "0", "-f", "mpegts"}, ".ts", "1"},
        ReadingPath{
            "aac_ts_chunked", 2, {"-c:a", "aac", "-aac_pns", "0", "-f", "mpegts"}, ".ts", "4"}),
    [](const testing::TestParamInfo<ReadingPath>& info) { return std::string(info.param.name); });

TEST(TessalyCutSafetyTest, ANameThatIsNotUtf8GivesValidJson) {
  const TemporaryDirectory directory;
  const fs::path recording = Tone(directory, "caf\xE9.wav", 1);
  const ProgramRun run = Cut({"-q", recording.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(IsValidUtf8(run.out));
  EXPECT_NE(run.out.find("caf\xEF\xBF\xBD.wav\", \"inputBytes\": \""), std::string::npos)
      << run.out;
  EXPECT_EQ(OnlyReport(run.out).input, recording.string()) << "inputBytes spells the exact name";
}

TEST(TessalyCutSafetyTest, TheModeThatRunsIsReportedAndNothingIsPassedOffAsAResult) {
  const ProgramRun byMode = Cut({"-q", "--mode", "11", DemoRecording().string()});
  const ProgramRun bySet = Cut({"-q", "--set", "10=11", DemoRecording().string()});
  ASSERT_EQ(byMode.exitCode, 0) << byMode.err;
  ASSERT_EQ(bySet.exitCode, 0) << bySet.err;
  EXPECT_EQ(OnlyReport(bySet.out).mode, 11);
  EXPECT_EQ(bySet.out, byMode.out);

  struct Case {
    std::string option;
    std::string value;
    std::string message;
  };
  for (const Case& c :
       {Case{"--set", "9=0",
             "--set 9=0: parameter 9 would switch the analysis off, so nothing would be "
             "analysed"},
        Case{"--set", "10=12",
             "--set 10=12: the mode (parameter 10) must be 10 or 11; the filter analyses nothing "
             "in any other"},
        Case{"--start-offset", "214748365",
             "--start-offset must be from -214748364.8 to 214748364.7 seconds, not "
             "'214748365'"}}) {
    const ProgramRun run = Cut({c.option, c.value, DemoRecording().string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tessaly-cut: " + c.message + "\n");
  }
  const ProgramRun largest = Cut({"-q", "--start-offset", "214748364.7", DemoRecording().string()});
  ASSERT_EQ(largest.exitCode, 0) << largest.err;
  EXPECT_EQ(OnlyReport(largest.out).programme.at(0).start, 214748364.7);
}

TEST(TessalyCutSafetyTest, NoBreakFoundShowsTheWholeRecordingAsProgramme) {
  const TemporaryDirectory directory;
  const fs::path recording = Tone(directory, "quiet.wav", 3);
  const fs::path out = directory.Path() / "out";
  const ProgramRun run = Cut({"-q", "--start-offset", "2", "--format", "json,csv,ffmetadata",
                              "--output-dir", out.string(), recording.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const AnalysisReport report = OnlyReport(ReadFile(out / "quiet.wav.json"));
  EXPECT_TRUE(report.programme.empty());
  EXPECT_TRUE(report.commercial.empty());
  const auto rows = test::ParseCsv(ReadFile(out / "quiet.wav.csv"));
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].list, "programme");
  EXPECT_EQ((*rows)[0].start, 2.0);
  EXPECT_EQ((*rows)[0].end, 5.0);
  const auto chapters = test::ParseFfmetadata(ReadFile(out / "quiet.wav.ffmetadata"));
  ASSERT_TRUE(chapters);
  ASSERT_EQ(chapters->size(), 1u);
  EXPECT_EQ((*chapters)[0].title, "Programme");
  EXPECT_EQ((*chapters)[0].startMs, 2000);
  EXPECT_EQ((*chapters)[0].endMs, 5000);
}

TEST(TessalyCutSafetyTest, MessagesSayWhatIsTrue) {
  const TemporaryDirectory directory;
  ProgramRun run = Cut({"--filter-module", directory.Path().string(), "a.wav"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "tessaly-cut: filter module " + directory.Path().string() +
                         " is not a regular file but a directory\n");

  // A module of its own, beside a Pentrio.cfg that is a directory.
  const fs::path module = directory.Path() / "libtessaly_filter.so";
  fs::copy_file(fs::path(kCut).parent_path() / "libtessaly_filter.so", module);
  fs::create_directory(directory.Path() / "Pentrio.cfg");
  const fs::path recording = Tone(directory, "rec.wav", 1);
  run = Cut({"-v", "--mode", "11", "--filter-module", module.string(), recording.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("tessaly-cut: mode 11 uses its built-in table (" +
                         (directory.Path() / "Pentrio.cfg").string() +
                         " is a directory, not a regular file)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("reads its settings"), std::string::npos) << run.err;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kInstrumentedBuild = true;
#else
constexpr bool kInstrumentedBuild = false;
#endif

// ADTS frames of eight bytes each (a header for AAC-LC, 48000 Hz, stereo,
// and one byte that decodes to nothing), a million of them: finding the
// stream's format reads them all as packets held in memory, and none
// decodes, so the stream's format is never found.
fs::path TinyAdtsFrames(const TemporaryDirectory& directory) {
  const std::string frame = {'\xff', '\xf1', '\x4c', '\x80', '\x01', '\x1f', '\xfc', '\x00'};
  const fs::path path = directory.Path() / "tiny.aac";
  std::ofstream file(path, std::ios::binary);
  for (int i = 0; i < 1'000'000; ++i) file << frame;
  return path;
}

TEST(TessalyCutSafetyTest, AStreamOfTinyUndecodableFramesIsRefusedForWhatItIsInLittleMemory) {
  const TemporaryDirectory directory;
  const fs::path input = TinyAdtsFrames(directory);
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(testing::Message() << threads << " decode threads");
    const ProgramRun run = Cut({"-q", "--decode-threads", threads, input.string()});
    EXPECT_EQ(run.exitCode, 2);
    // There is an AAC decoder; it is the audio that does not decode.
    EXPECT_EQ(run.err.rfind(
                  "tessaly-cut: " + input.string() + ": none of its audio could be decoded (", 0),
              0u)
        << run.err;
    // A small file of tiny packets once took 300 MB; the program alone takes
    // some 40 MB. (A sanitizer's shadow memory and quarantine come on top.)
    if (!kInstrumentedBuild) {
      EXPECT_LT(run.peakKilobytes, 120 * 1024);
    }
  }
}

}  // namespace
}  // namespace tessaly::cut
