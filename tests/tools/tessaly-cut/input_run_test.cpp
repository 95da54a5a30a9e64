// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/input_run.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"
#include "tests/tools/result_parsers.h"
#include "tools/tessaly-cut/ffmpeg_media_library.h"

namespace tessaly::cut {
namespace {

using test::TemporaryDirectory;

// Stands in for the filter: reads the whole stream, reports one programme
// segment as long as the audio and one commercial second, and keeps every
// request it was given.
class MeasuringBackend : public AnalysisBackend {
 public:
  Result<AnalysisLists> Analyse(const AnalysisRequest& request,
                                const PcmPull& pull) const override {
    std::vector<std::int16_t> buffer(2 * static_cast<std::size_t>(request.sampleRate) *
                                     request.bufferMilliseconds / 1000);
    std::int64_t frames = 0;
    std::int64_t got = 0;
    while ((got = pull(buffer)) > 0) {
      frames += got;
    }
    if (got < 0) {
      return Result<AnalysisLists>::Failure("the audio could not be read");
    }
    if (failFor && request.fileName.ends_with(*failFor)) {
      return Result<AnalysisLists>::Failure("the filter refused the stream");
    }
    const double seconds = static_cast<double>(frames) / request.sampleRate;
    AnalysisLists results;
    results.programme = {{0.0, seconds, seconds}};
    results.commercial = {{1.0, 2.0, 1.0}};
    const std::lock_guard lock(requestsMutex_);
    requests_.push_back(request);
    return Result<AnalysisLists>::Success(std::move(results));
  }
  std::vector<AnalysisRequest> Requests() const {
    const std::lock_guard lock(requestsMutex_);
    return requests_;
  }
  std::optional<std::string> failFor;

 private:
  mutable std::mutex requestsMutex_;
  mutable std::vector<AnalysisRequest> requests_;
};

// Holds the analysis of the first input back until every other input has
// been analysed, so the first input finishes last.
class FirstFinishesLastBackend : public MeasuringBackend {
 public:
  explicit FirstFinishesLastBackend(std::string first, std::size_t others)
      : first_(std::move(first)), others_(others) {}
  Result<AnalysisLists> Analyse(const AnalysisRequest& request,
                                const PcmPull& pull) const override {
    if (request.fileName == first_) {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return finished_ == others_; });
    }
    Result<AnalysisLists> analysed = MeasuringBackend::Analyse(request, pull);
    if (request.fileName != first_) {
      const std::lock_guard lock(mutex_);
      ++finished_;
      released_.notify_all();
    }
    return analysed;
  }

 private:
  std::string first_;
  std::size_t others_;
  mutable std::mutex mutex_;
  mutable std::condition_variable released_;
  mutable std::size_t finished_ = 0;
};

struct RunResult {
  int exitCode;
  std::string out;
  std::string err;
};

RunResult RunCut(const std::vector<std::string>& arguments, const AnalysisBackend& backend) {
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  const ParsedCommandLine parsed = ParseCommandLine(views);
  EXPECT_TRUE(parsed.value) << parsed.error;
  std::ostringstream out;
  std::ostringstream err;
  Console console(err, ConsoleSettings{}, [] { return std::chrono::steady_clock::time_point{}; });
  const int code = RunInputs(*parsed.value, backend, FfmpegMediaLibrary(), out, console);
  return {code, out.str(), err.str()};
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class InputRunTest : public ::testing::Test {
 protected:
  std::string Wav(const std::string& name, std::uint32_t rate, std::int64_t frames) {
    const auto path = directory_.Path() / name;
    test::WriteWav(path, rate, 2, test::TestSignal(rate, 2, frames));
    return path.string();
  }
  std::string Missing(const std::string& name) const { return (directory_.Path() / name).string(); }

  TemporaryDirectory directory_;
  MeasuringBackend backend_;
};

TEST_F(InputRunTest, ReportCarriesTheDeliveredAudioAndTheRequest) {
  const std::string input = Wav("a.wav", 44100, 44100 * 2 + 441);
  const RunResult run =
      RunCut({"--mode", "11", "--set", "1=5", "--set", "2=6", "--start-offset", "1.5", "-q", input},
             backend_);
  EXPECT_EQ(run.exitCode, kExitSuccess);
  EXPECT_EQ(run.err, "");
  const auto report = test::ParseJsonReport(test::Lines(run.out).at(0));
  ASSERT_TRUE(report) << run.out;
  EXPECT_EQ(report->input, input);
  EXPECT_EQ(report->sampleRate, 44100u);
  EXPECT_EQ(report->durationSeconds, 2.01);
  EXPECT_EQ(report->mode, 11);
  ASSERT_EQ(report->programme.size(), 1u);
  EXPECT_EQ(report->programme[0].end, 2.01);
  EXPECT_EQ(report->commercial, (std::vector<Segment>{{1.0, 2.0, 1.0}}));

  const std::vector<AnalysisRequest> requests = backend_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].mode, 11);
  ASSERT_EQ(requests[0].settings.size(), 2u);
  EXPECT_EQ(requests[0].settings[1].id, 2);
  EXPECT_EQ(requests[0].settings[1].value, 6);
  EXPECT_EQ(requests[0].startOffsetSeconds, 1.5);
  EXPECT_EQ(requests[0].sampleRate, 44100u);
  EXPECT_EQ(requests[0].fileName, input);
}

TEST_F(InputRunTest, ResultsFollowInputOrderWhateverOrderTheyFinishIn) {
  const std::vector<std::string> inputs = {
      Wav("first.wav", 48000, 4800), Wav("second.wav", 48000, 9600), Wav("third.wav", 44100, 4410),
      Wav("fourth.wav", 48000, 2400)};
  const FirstFinishesLastBackend backend(inputs[0], inputs.size() - 1);
  std::vector<std::string> arguments = {"-j", "4"};
  arguments.insert(arguments.end(), inputs.begin(), inputs.end());
  const RunResult run = RunCut(arguments, backend);
  EXPECT_EQ(run.exitCode, kExitSuccess);
  const std::vector<std::string> lines = test::Lines(run.out);
  ASSERT_EQ(lines.size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto report = test::ParseJsonReport(lines[i]);
    ASSERT_TRUE(report) << lines[i];
    EXPECT_EQ(report->input, inputs[i]);
  }
}

TEST_F(InputRunTest, ExitCodeSaysHowManyInputsFailed) {
  const std::string good = Wav("good.wav", 48000, 4800);
  const std::string missing = Missing("missing.wav");
  struct Case {
    std::vector<std::string> inputs;
    int exitCode;
    std::size_t results;
  };
  for (const Case& c :
       {Case{{good, good}, kExitSuccess, 2}, Case{{good, missing}, kExitSomeFailed, 1},
        Case{{missing, good, missing}, kExitSomeFailed, 1}, Case{{missing}, kExitFailed, 0},
        Case{{missing, missing}, kExitFailed, 0}}) {
    std::vector<std::string> arguments = {"-j", "2"};
    arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
    const RunResult run = RunCut(arguments, backend_);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(test::Lines(run.out).size(), c.results);
    std::size_t errorLines = 0;
    for (const std::string& line : test::Lines(run.err)) {
      EXPECT_EQ(line, "tessaly-cut: " + missing + ": cannot open: No such file or directory");
      ++errorLines;
    }
    EXPECT_EQ(errorLines, c.inputs.size() - c.results);
  }
}

TEST_F(InputRunTest, AnalysisFailureNamesTheInput) {
  const std::string input = Wav("refused.wav", 48000, 4800);
  MeasuringBackend failing;
  failing.failFor = "refused.wav";
  const RunResult run = RunCut({input}, failing);
  EXPECT_EQ(run.exitCode, kExitFailed);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tessaly-cut: " + input + ": analysis failed: the filter refused the stream\n");
}

// Throws out of the analysis of one input: a standard exception or
// something else entirely.
class ThrowingBackend : public MeasuringBackend {
 public:
  enum class Throws { kStandardException, kAnythingElse };
  ThrowingBackend(std::string victim, Throws throws)
      : victim_(std::move(victim)), throws_(throws) {}
  Result<AnalysisLists> Analyse(const AnalysisRequest& request,
                                const PcmPull& pull) const override {
    if (request.fileName == victim_) {
      if (throws_ == Throws::kStandardException) throw std::runtime_error("the library gave up");
      throw 42;
    }
    return MeasuringBackend::Analyse(request, pull);
  }

 private:
  std::string victim_;
  Throws throws_;
};

TEST_F(InputRunTest, WhateverIsThrownFailsThatInputOnlyAndSaysSo) {
  const std::string before = Wav("before.wav", 48000, 4800);
  const std::string victim = Wav("victim.wav", 48000, 4800);
  const std::string after = Wav("after.wav", 44100, 4410);
  struct Case {
    ThrowingBackend::Throws throws;
    std::string message;
  };
  for (const Case& c :
       {Case{ThrowingBackend::Throws::kStandardException, "internal error: the library gave up"},
        Case{ThrowingBackend::Throws::kAnythingElse, "internal error: an unknown failure"}}) {
    for (const char* jobs : {"1", "3"}) {
      const ThrowingBackend backend(victim, c.throws);
      const RunResult run = RunCut({"-j", jobs, "-q", before, victim, after}, backend);
      EXPECT_EQ(run.exitCode, kExitSomeFailed);
      EXPECT_EQ(run.err, "tessaly-cut: " + victim + ": " + c.message + "\n");
      const std::vector<std::string> lines = test::Lines(run.out);
      ASSERT_EQ(lines.size(), 2u) << run.out;
      EXPECT_EQ(test::ParseJsonReport(lines[0])->input, before);
      EXPECT_EQ(test::ParseJsonReport(lines[1])->input, after);
    }
  }
}

TEST_F(InputRunTest, OutputFileOnlyWhenSomethingSucceeded) {
  const std::string good = Wav("good.wav", 48000, 4800);
  const auto target = directory_.Path() / "result.csv";
  RunResult run = RunCut({"-f", "csv", "-o", target.string(), Missing("gone.wav")}, backend_);
  EXPECT_EQ(run.exitCode, kExitFailed);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));

  run = RunCut({"-f", "csv", "-o", target.string(), good, Missing("gone.wav"), good}, backend_);
  EXPECT_EQ(run.exitCode, kExitSomeFailed);
  EXPECT_EQ(run.out, "");
  const auto rows = test::ParseCsv(ReadFile(target));
  ASSERT_TRUE(rows) << ReadFile(target);
  EXPECT_EQ(rows->size(), 4u) << "two rows per input, one header";
}

TEST_F(InputRunTest, OutputDirectoryGetsOneFilePerInputAndFormat) {
  const std::string first = Wav("one.wav", 48000, 4800);
  const std::string second = Wav("two.wav", 48000, 4800);
  const auto out = directory_.Path() / "results" / "nested";
  const RunResult run = RunCut({"-f", "json,edl,ffmetadata,csv", "--output-dir", out.string(),
                                first, Missing("three.wav"), second},
                               backend_);
  EXPECT_EQ(run.exitCode, kExitSomeFailed);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"one.wav.json", "one.wav.edl", "one.wav.ffmetadata",
                                          "one.wav.csv", "two.wav.json", "two.wav.edl",
                                          "two.wav.ffmetadata", "two.wav.csv"}));
  EXPECT_TRUE(test::ParseJsonReport(test::Lines(ReadFile(out / "two.wav.json")).at(0)));
  EXPECT_TRUE(test::ParseEdl(ReadFile(out / "two.wav.edl")));
  EXPECT_TRUE(test::ParseFfmetadata(ReadFile(out / "two.wav.ffmetadata")));
  EXPECT_TRUE(test::ParseCsv(ReadFile(out / "two.wav.csv")));
}

TEST_F(InputRunTest, InputsWithTheSameFileNameDoNotOverwriteEachOther) {
  std::filesystem::create_directory(directory_.Path() / "a");
  std::filesystem::create_directory(directory_.Path() / "b");
  const std::string first = Wav("a/rec.wav", 48000, 4800);
  const std::string second = Wav("b/rec.wav", 48000, 4800);
  const RunResult run =
      RunCut({"--output-dir", (directory_.Path() / "out").string(), first, second}, backend_);
  EXPECT_EQ(run.exitCode, kExitSomeFailed);
  EXPECT_EQ(run.err, "tessaly-cut: " + second + ": its result files would overwrite those of " +
                         first + "\n");
}

TEST_F(InputRunTest, ResamplingIsSaidOnceUnlessQuiet) {
  const auto path = directory_.Path() / "slow.wav";
  test::WriteWav(path, 22050, 2, test::TestSignal(22050, 2, 22050));
  RunResult run = RunCut({path.string()}, backend_);
  EXPECT_EQ(run.exitCode, kExitSuccess);
  EXPECT_EQ(run.err, "tessaly-cut: " + path.string() + ": resampling 22050 Hz to 48000 Hz\n");
  EXPECT_EQ(test::ParseJsonReport(test::Lines(run.out).at(0))->sampleRate, 48000u);
  run = RunCut({"-q", path.string()}, backend_);
  EXPECT_EQ(run.err, "");
}

TEST_F(InputRunTest, VerboseSaysWhichStreamAndHowItIsConverted) {
  const std::string input = Wav("v.wav", 48000, 4800);
  const RunResult run = RunCut({"-v", input}, backend_);
  EXPECT_EQ(
      run.err,
      "tessaly-cut: " + input +
          ": audio stream #0 (pcm_s16le, stereo, 48000 Hz) chosen: the only audio stream\n"
          "tessaly-cut: " +
          input +
          ": audio stream #0: 48000 Hz stereo s16 (pcm_s16le), passed to the filter bit-exact as "
          "16-bit stereo at 48000 Hz\n");
}

}  // namespace
}  // namespace tessaly::cut
