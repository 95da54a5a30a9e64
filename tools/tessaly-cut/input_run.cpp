#include "tools/tessaly-cut/input_run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "tools/tessaly-cut/audio_decoder.h"
#include "tools/tessaly-cut/decode_ahead.h"
#include "tools/tessaly-cut/result_writers.h"

namespace tessaly::cut {
namespace {

constexpr const char* kProgram = "tessaly-cut: ";

// Buffers the decoder may run ahead of the analysis, each of one media
// sample: enough to ride out an uneven decoder, little memory.
constexpr std::size_t kDecodeAheadBuffers = 8;

struct InputOutcome {
  bool ok = false;
  AnalysisReport report;
  std::string error;
};

// Writes `contents` to a temporary file next to `path` and renames it into
// place, so a failed run never leaves a partial result file behind.
bool WriteFileWhole(const std::filesystem::path& path, const std::string& contents,
                    std::string& error) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
      error = "cannot create " + temporary.string();
      return false;
    }
    file << contents;
    file.close();
    if (file.fail()) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      error = "cannot write " + temporary.string();
      return false;
    }
  }
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    std::filesystem::remove(temporary, code);
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

std::filesystem::path ResultPath(const std::filesystem::path& directory, const std::string& input,
                                 OutputFormat format) {
  std::filesystem::path name = std::filesystem::path(input).filename();
  name += std::string(FormatSuffix(format));
  return directory / name;
}

// Collects the outcomes of the inputs and puts them out strictly in input
// order. Messages of the input that is next in line go to the console at
// once; those of later inputs wait until every earlier input is done.
class OrderedReporter {
 public:
  OrderedReporter(const CutOptions& options, std::ostream& out, Console& console)
      : options_(options),
        out_(out),
        console_(console),
        outcomes_(options.inputs.size()),
        waiting_(options.inputs.size()) {}

  void Note(std::size_t job, const std::string& line) {
    const std::lock_guard lock(mutex_);
    const std::string text = kProgram + options_.inputs[job] + ": " + line;
    if (job == next_) {
      console_.Message(text);
    } else {
      waiting_[job].push_back(text);
    }
  }

  void Finish(std::size_t job, InputOutcome outcome) {
    const std::lock_guard lock(mutex_);
    outcomes_[job] = std::move(outcome);
    while (next_ < outcomes_.size() && outcomes_[next_]) {
      Emit(next_);
      ++next_;
      if (next_ < outcomes_.size()) {
        for (const std::string& text : waiting_[next_]) {
          console_.Message(text);
        }
        waiting_[next_].clear();
      }
    }
  }

  // After every input is done: commits the -o file; returns the exit code.
  int Close() {
    const std::lock_guard lock(mutex_);
    if (options_.outputFile) {
      std::error_code ignored;
      if (succeeded_ > 0) {
        std::string error;
        if (!WriteFileWhole(*options_.outputFile, combined_.str(), error)) {
          console_.Message(kProgram + error);
          return kExitFailed;
        }
      }
    }
    if (failed_ == 0) {
      return kExitSuccess;
    }
    return succeeded_ == 0 ? kExitFailed : kExitSomeFailed;
  }

 private:
  void Emit(std::size_t job) {
    InputOutcome& outcome = *outcomes_[job];
    std::string error;
    if (outcome.ok && !Write(outcome.report, error)) {
      outcome.ok = false;
      outcome.error = error;
    }
    if (outcome.ok) {
      ++succeeded_;
    } else {
      ++failed_;
      console_.Message(kProgram + options_.inputs[job] + ": " + outcome.error);
    }
  }

  bool Write(const AnalysisReport& report, std::string& error) {
    WriterSettings settings;
    settings.edlAction = options_.edlAction;
    if (options_.outputDirectory) {
      for (const OutputFormat format : options_.formats) {
        std::ostringstream text;
        WriteReport(text, format, report, settings);
        if (!WriteFileWhole(ResultPath(*options_.outputDirectory, report.input, format), text.str(),
                            error)) {
          return false;
        }
      }
      return true;
    }
    settings.csvHeader = succeeded_ == 0;
    std::ostream& target = options_.outputFile ? static_cast<std::ostream&>(combined_) : out_;
    WriteReport(target, options_.formats.front(), report, settings);
    target.flush();
    if (!target) {
      error = "cannot write the result";
      return false;
    }
    return true;
  }

  const CutOptions& options_;
  std::ostream& out_;
  Console& console_;
  std::mutex mutex_;
  std::vector<std::optional<InputOutcome>> outcomes_;
  std::vector<std::vector<std::string>> waiting_;
  std::size_t next_ = 0;
  std::size_t succeeded_ = 0;
  std::size_t failed_ = 0;
  std::ostringstream combined_;  // the -o file's contents until it is committed
};

InputOutcome AnalyseInput(std::size_t job, const CutOptions& options,
                          const AnalysisBackend& backend, OrderedReporter& reporter,
                          Console& console) {
  InputOutcome outcome;
  const std::string& input = options.inputs[job];
  std::string error;
  const std::unique_ptr<AudioDecoder> decoder =
      AudioDecoder::Open(input, options.audioStream, error);
  if (!decoder) {
    outcome.error = error;
    return outcome;
  }
  const AudioStreamInfo& info = decoder->Info();
  if (options.verbosity == Verbosity::kVerbose) {
    reporter.Note(
        job, "audio stream #" + std::to_string(info.streamIndex) + ": " + DescribeConversion(info));
  } else if (options.verbosity == Verbosity::kNormal) {
    if (const std::string notice = ConversionNotice(info); !notice.empty()) {
      reporter.Note(job, notice);
    }
  }

  AnalysisRequest request;
  request.mode = options.mode;
  request.settings = options.settings;
  request.startOffsetSeconds = options.startOffsetSeconds;
  request.sampleRate = info.deliveredRate;
  request.bufferMilliseconds = options.bufferMilliseconds;
  request.fileName = input;

  const double rate = info.deliveredRate;
  console.BeginProgress(job, std::filesystem::path(input).filename().string(),
                        info.durationSeconds);
  // The decoder runs on a thread of its own, a few media samples ahead of
  // the graph's streaming thread, which only copies the audio out.
  const std::int64_t sampleMilliseconds = std::clamp(options.bufferMilliseconds, 10, 1000);
  const auto framesPerSample = static_cast<std::size_t>(
      std::max<std::int64_t>(1, info.deliveredRate * sampleMilliseconds / 1000));
  DecodeAhead decodeAhead(
      [&decoder](std::span<std::int16_t> interleaved) { return decoder->Read(interleaved); },
      framesPerSample, kDecodeAheadBuffers);
  std::int64_t framesAnalysed = 0;
  const PcmPull pull = [&](std::span<std::int16_t> interleaved) {
    const std::int64_t frames = decodeAhead.Read(interleaved);
    framesAnalysed += std::max<std::int64_t>(frames, 0);
    console.UpdateProgress(job, static_cast<double>(framesAnalysed) / rate);
    return frames;
  };
  AnalysisLists lists;
  const bool analysed = backend.Analyse(request, pull, lists, error);
  decodeAhead.Stop();  // the decoder's counters are safe to read from here on
  console.EndProgress(job);
  if (const std::exception_ptr failure = decodeAhead.Failure()) {
    std::rethrow_exception(failure);  // reported as an internal error of this input
  }
  if (!analysed) {
    outcome.error = "analysis failed: " + error;
    return outcome;
  }
  if (options.verbosity != Verbosity::kQuiet) {
    if (decoder->DecodeErrors() > 0) {
      reporter.Note(
          job, "skipped " + std::to_string(decoder->DecodeErrors()) + " damaged audio packets");
    }
    if (!decoder->ReadError().empty()) {
      reporter.Note(job, decoder->ReadError());
    }
  }

  outcome.ok = true;
  outcome.report.input = input;
  outcome.report.sampleRate = info.deliveredRate;
  outcome.report.durationSeconds = static_cast<double>(decoder->FramesDelivered()) / rate;
  outcome.report.mode = options.mode;
  outcome.report.programme = std::move(lists.programme);
  outcome.report.commercial = std::move(lists.commercial);
  return outcome;
}

// Inputs of --output-dir whose result files would have the same names.
std::map<std::size_t, std::string> CollidingInputs(const CutOptions& options) {
  std::map<std::size_t, std::string> collisions;
  if (!options.outputDirectory) {
    return collisions;
  }
  std::map<std::string, std::size_t> firstByName;
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    const std::string name = std::filesystem::path(options.inputs[i]).filename().string();
    const auto [found, inserted] = firstByName.emplace(name, i);
    if (!inserted) {
      collisions[i] = "its result files would overwrite those of " + options.inputs[found->second];
    }
  }
  return collisions;
}

}  // namespace

int RunInputs(const CutOptions& options, const AnalysisBackend& backend, std::ostream& out,
              Console& console) {
  if (options.outputDirectory) {
    std::error_code code;
    std::filesystem::create_directories(*options.outputDirectory, code);
    if (code || !std::filesystem::is_directory(*options.outputDirectory)) {
      console.Message(kProgram + *options.outputDirectory + ": cannot create the output directory");
      return kExitFailed;
    }
  }
  const std::map<std::size_t, std::string> collisions = CollidingInputs(options);
  OrderedReporter reporter(options, out, console);
  std::atomic<std::size_t> nextInput{0};
  const auto work = [&] {
    for (std::size_t job = nextInput++; job < options.inputs.size(); job = nextInput++) {
      InputOutcome outcome;
      if (const auto collision = collisions.find(job); collision != collisions.end()) {
        outcome.error = collision->second;
      } else {
        try {
          outcome = AnalyseInput(job, options, backend, reporter, console);
        } catch (const std::exception& failure) {
          // Out of memory or a library failure: this input fails, the others go on.
          outcome = InputOutcome{};
          outcome.error = std::string("internal error: ") + failure.what();
        }
      }
      reporter.Finish(job, std::move(outcome));
    }
  };
  const std::size_t workers =
      std::min<std::size_t>(static_cast<std::size_t>(options.jobs), options.inputs.size());
  if (workers <= 1) {
    work();
  } else {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < workers; ++i) {
      threads.emplace_back(work);
    }
  }
  return reporter.Close();
}

}  // namespace tessaly::cut
