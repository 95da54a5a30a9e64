// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/input_analysis.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "tessaly/start_offset.h"
#include "tools/decode/audio_decoder.h"
#include "tools/decode/decode_ahead.h"
#include "tools/decode/input_source.h"
#include "tools/level-profile/level_profile_collector.h"
#include "tools/tessaly-cut/break_verification.h"
#include "tools/tessaly-cut/conversion_wording.h"
#include "tools/tessaly-cut/growth_check.h"
#include "tools/tessaly-cut/timeline_placement.h"

namespace tessaly::cut {
namespace {

// The processors this process may run on (so `taskset` is honoured).
unsigned AvailableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Buffers the decoder may run ahead of the analysis, each of one media
// sample: enough to ride out an uneven decoder, little memory.
constexpr std::size_t kDecodeAheadBuffers = 8;
// Media samples read on the streaming thread, timed, before a thread may
// decode ahead (AnalyseDecoded).
constexpr int kReadAheadTrialPulls = 64;

// A WAV file measured for --verify is read and measured on a thread of its
// own, in quarter seconds: measuring costs as much as the filter's analysis,
// so beside it the two take the time of one, and a hand-off per quarter
// second is next to nothing where one per filter buffer would cost more than
// the read. Four seconds of audio at most wait for the filter.
constexpr std::uint32_t kMeasuredReadsPerSecond = 4;
constexpr std::size_t kMeasuredReadBuffers = 16;

bool Wants(const CutOptions& options, OutputFormat format) {
  return std::find(options.formats.begin(), options.formats.end(), format) != options.formats.end();
}

bool CountsFrames(const CutOptions& options) {
  return Wants(options, OutputFormat::kFrameList) || Wants(options, OutputFormat::kVdrMarks);
}

// Says how the audio is converted: in full with -v, only a resampling or
// layout change by default, nothing with -q.
void NoteConversion(std::size_t job, const CutOptions& options, const AudioStreamInfo& info,
                    OrderedReporter& reporter) {
  if (options.verbosity == Verbosity::kVerbose) {
    reporter.Note(job, info.streamChoice);
    reporter.Note(
        job, "audio stream #" + std::to_string(info.streamIndex) + ": " + DescribeConversion(info));
    if (CountsFrames(options)) {
      const FrameRate& rate = info.videoFrameRate;
      reporter.Note(job, rate.fromVideo
                             ? "frames counted at the " +
                                   std::string(info.frameRateFromRecordingInfo ? "recording info's "
                                                                               : "video's ") +
                                   std::to_string(rate.numerator) + "/" +
                                   std::to_string(rate.denominator) + " per second"
                             : std::string("no video stream: frames counted at 25 per second"));
    }
  } else if (options.verbosity == Verbosity::kNormal) {
    if (const std::string notice = ConversionNotice(info); !notice.empty()) {
      reporter.Note(job, notice);
    }
  }
}

// The filter's other mode, for a second filter beside the first.
std::int32_t OtherMode(std::int32_t mode) {
  return mode == 10 ? 11 : 10;
}

AnalysisRequest RequestFor(const CutOptions& options, const std::string& input,
                           std::uint32_t sampleRate, bool bothModes) {
  AnalysisRequest request;
  request.mode = options.mode;
  if (bothModes) {
    request.alsoMode = OtherMode(options.mode);
  }
  request.settings = options.settings;
  request.startOffsetSeconds = options.startOffsetSeconds;
  request.sampleRate = sampleRate;
  request.bufferMilliseconds = options.bufferMilliseconds;
  request.fileName = input;
  return request;
}

// Stereo frames in one media sample of the analysis.
std::size_t FramesPerMediaSample(const CutOptions& options, std::uint32_t sampleRate) {
  const std::int64_t sampleMilliseconds = std::clamp(options.bufferMilliseconds, 10, 1000);
  return static_cast<std::size_t>(
      std::max<std::int64_t>(1, sampleRate * sampleMilliseconds / 1000));
}

// Runs the decoded audio through the backend, showing progress. A decoder
// that decodes on the graph's streaming thread, with a core of the input's
// own to spare, may run on a thread of its own instead, a few media samples
// ahead, while the streaming thread only copies the audio out. That thread
// saves at most the smaller of the decoding's and the analysis's time and
// costs a hand-off and a copy per buffer; decoding compressed audio usually
// far outweighs the analysis, which then gains nothing from it. So the first
// media samples are read on the streaming thread, timing both sides, and the
// thread starts only where the analysis took at least a quarter of the
// decoding's time (a level profile for the picture, say). A stream decoded
// in chunks on the decoder's own threads and any input of a batch whose jobs
// already take every core are always read on the streaming thread, and so is
// a WAV file read straight from the file, unless --verify measures it and a
// core is to spare: then it is read and measured on a thread of its own. A failure of the decoder
// is rethrown here. With --verify the same audio also feeds the verification's level measurements,
// on its way into the graph's buffers.
Result<AnalysisLists> AnalyseDecoded(std::size_t job, const CutOptions& options,
                                     const AnalysisBackend& backend, AudioDecoder& decoder,
                                     Console& console, BreakVerification* verification,
                                     levels::LevelProfileCollector* levels) {
  const std::string& input = options.inputs[job];
  const AudioStreamInfo& info = decoder.Info();
  const double rate = info.deliveredRate;
  console.BeginProgress(job, std::filesystem::path(input).filename().string(),
                        info.durationSeconds);
  // Verification measures the audio on the analysis thread as it is copied
  // from the decoder's buffers into the filter's: the decoder's thread,
  // reading a WAV, is as busy as the analysis, and decoding any compressed
  // audio keeps it far busier; on the copy the samples are read only once.
  DecodeAhead::Copy copy;
  if (verification != nullptr) {
    copy = [verification](std::span<const std::int16_t> from, std::int16_t* to) {
      verification->Copy(from, to);
    };
  }
  std::optional<DecodeAhead> decodeAhead;
  const bool coreToSpare = CoresPerInput(options, AvailableCores()) >= 2;
  if (decoder.ReadsStraightFromFile() && verification != nullptr && coreToSpare) {
    // Measured where it was just read, while it is still in the cache.
    decodeAhead.emplace(
        [&decoder, verification](std::span<std::int16_t> interleaved) {
          const std::size_t frames = decoder.Read(interleaved);
          verification->Add(std::span<const std::int16_t>(interleaved).first(2 * frames));
          return frames;
        },
        std::max<std::size_t>(1, info.deliveredRate / kMeasuredReadsPerSecond),
        kMeasuredReadBuffers);
  }
  bool mayReadAhead =
      !decoder.ReadsStraightFromFile() && !decoder.DecodesOnThreadsOfItsOwn() && coreToSpare;
  using Clock = std::chrono::steady_clock;
  int pullsTimed = 0;
  Clock::duration decoding{};
  Clock::duration analysing{};
  std::optional<Clock::time_point> decoded;  // when the last read returned
  std::vector<std::int16_t> measured;  // read here first when verification measures on the copy
  // What the decoder threw on the streaming thread, kept for this one, as
  // DecodeAhead keeps what it throws on its own.
  std::exception_ptr readFailure;
  const auto read = [&](std::span<std::int16_t> interleaved) -> std::int64_t {
    if (decodeAhead) return decodeAhead->Read(interleaved);
    try {
      if (!copy) return static_cast<std::int64_t>(decoder.Read(interleaved));
      measured.resize(interleaved.size());
      const std::size_t frames = decoder.Read(measured);
      copy(std::span<const std::int16_t>(measured).first(2 * frames), interleaved.data());
      return static_cast<std::int64_t>(frames);
    } catch (...) {
      readFailure = std::current_exception();
      return -1;
    }
  };
  std::int64_t framesAnalysed = 0;
  // While on trial, the time between a read and the next pull is the
  // analysis's.
  const auto timedRead = [&](std::span<std::int16_t> interleaved) -> std::int64_t {
    const Clock::time_point start = Clock::now();
    if (decoded) analysing += start - *decoded;
    if (++pullsTimed <= kReadAheadTrialPulls) {
      const std::int64_t frames = read(interleaved);
      decoded = Clock::now();
      decoding += *decoded - start;
      return frames;
    }
    mayReadAhead = false;
    if (4 * analysing >= decoding) {
      decodeAhead.emplace([&decoder](std::span<std::int16_t> pcm) { return decoder.Read(pcm); },
                          FramesPerMediaSample(options, info.deliveredRate), kDecodeAheadBuffers,
                          copy);
    }
    return read(interleaved);
  };
  const PcmPull pull = [&](std::span<std::int16_t> interleaved) {
    const std::int64_t frames = mayReadAhead ? timedRead(interleaved) : read(interleaved);
    if (levels != nullptr && frames > 0) {
      levels->Add(interleaved.first(2 * static_cast<std::size_t>(frames)));
    }
    framesAnalysed += std::max<std::int64_t>(frames, 0);
    console.UpdateProgress(job, static_cast<double>(framesAnalysed) / rate);
    return frames;
  };
  Result<AnalysisLists> analysed =
      backend.Analyse(RequestFor(options, input, info.deliveredRate,
                                 verification != nullptr && verification->WantsOtherMode()),
                      pull);
  if (decodeAhead) decodeAhead->Stop();  // the decoder's counters are safe to read from here on
  console.EndProgress(job);
  if (const std::exception_ptr failure = decodeAhead ? decodeAhead->Failure() : readFailure) {
    std::rethrow_exception(failure);  // reported as an internal error of this input
  }
  return analysed;
}

// Damaged packets and an early end of the input, unless -q.
void NoteReadProblems(std::size_t job, const CutOptions& options, const AudioDecoder& decoder,
                      OrderedReporter& reporter) {
  if (options.verbosity == Verbosity::kQuiet) {
    return;
  }
  if (decoder.DecodeErrors() > 0) {
    reporter.Note(job,
                  "skipped " + std::to_string(decoder.DecodeErrors()) + " damaged audio packets");
  }
  if (!decoder.ReadError().empty()) {
    reporter.Note(job, decoder.ReadError());
  }
}

std::string ClockText(double seconds) {
  const auto milliseconds = static_cast<long long>(std::llround(std::max(seconds, 0.0) * 1000.0));
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", milliseconds / 3600000,
                milliseconds / 60000 % 60, milliseconds / 1000 % 60, milliseconds % 1000);
  return text;
}

// Holes in the audio and jumps of the file's clock, unless -q: how many by
// default, each hole with -v.
void NoteTimeline(std::size_t job, const CutOptions& options, const AnalysisReport& report,
                  double audioStartSeconds, OrderedReporter& reporter) {
  if (options.verbosity == Verbosity::kQuiet) {
    return;
  }
  if (!report.holes.empty()) {
    double missing = 0.0;
    for (const TimelineHole& hole : report.holes) missing += hole.length;
    char total[32];
    std::snprintf(total, sizeof total, "%.3f", missing);
    reporter.Note(job, std::to_string(report.holes.size()) + " hole" +
                           (report.holes.size() == 1 ? "" : "s") + " in the audio, " + total +
                           " s in all; later times keep the file's timeline");
    if (options.verbosity == Verbosity::kVerbose) {
      for (const TimelineHole& hole : report.holes) {
        char length[32];
        std::snprintf(length, sizeof length, "%.3f", hole.length);
        reporter.Note(job, "audio missing at " + ClockText(hole.start) + " for " + length + " s");
      }
    }
  }
  if (report.timestampJumps > 0) {
    reporter.Note(job, "the file's clock jumps " + std::to_string(report.timestampJumps) + " time" +
                           (report.timestampJumps == 1 ? "" : "s") +
                           "; times run on across each jump");
  }
  if (options.verbosity == Verbosity::kVerbose && report.filterSeconds) {
    reporter.Note(job,
                  "times are on the file's presentation timeline, from its start; the audio "
                  "starts at " +
                      ClockText(audioStartSeconds));
  }
}

AnalysisReport ReportOf(const std::string& input, const CutOptions& options,
                        const AudioDecoder& decoder, AnalysisLists lists) {
  const AudioStreamInfo& info = decoder.Info();
  AnalysisReport report;
  report.input = input;
  report.audioStream = info.streamIndex;
  report.sampleRate = info.deliveredRate;
  report.durationSeconds =
      static_cast<double>(decoder.FramesDelivered()) / static_cast<double>(info.deliveredRate);
  report.mode = options.mode;
  report.startOffsetSeconds =
      KeptStartOffsetSeconds(StartOffsetUnits(options.startOffsetSeconds.value_or(0.0)));
  report.frameRate = info.videoFrameRate;
  report.video = info.video;
  report.videoFrames = info.indexFrames;
  report.programme = std::move(lists.programme);
  report.commercial = std::move(lists.commercial);
  return report;
}

// The recording named on the command line, followed as it grows with
// --follow.
InputSource SourceFor(const std::string& input, const CutOptions& options) {
  InputSource source = LocalInputSource(input);
  if (options.follow && !source.localPath.empty()) {
    source.following.follow = true;
    source.following.idle = std::chrono::seconds(options.followIdleSeconds);
    // Growing, a WAV file's header does not yet say how long it is.
    source.wavFrontToBack = false;
    source.wavToEnd = false;
  }
  return source;
}

}  // namespace

InputOutcome AnalyseInput(std::size_t job, const CutOptions& options,
                          const AnalysisBackend& backend, const MediaLibrary& media,
                          OrderedReporter& reporter, Console& console,
                          std::unique_ptr<BreakVerification>* deferred) {
  InputOutcome outcome;
  const std::string& input = options.inputs[job];
  const InputSource source = SourceFor(input, options);
  Result<std::unique_ptr<AudioDecoder>> opened = OpenAudio(
      source, options.audioStream, DecodeThreadsPerInput(options, AvailableCores()), media);
  if (!opened) {
    outcome.error = std::move(opened.error);
    return outcome;
  }
  const std::unique_ptr<AudioDecoder> decoder = std::move(*opened.value);
  NoteConversion(job, options, decoder->Info(), reporter);
  std::unique_ptr<BreakVerification> verification;
  if (options.verify || options.archive) {
    std::unique_ptr<fingerprint::AudioFingerprinter> fingerprinter;
    if (options.archive) {
      Result<std::unique_ptr<fingerprint::AudioFingerprinter>> made =
          media.Fingerprinter(decoder->Info().deliveredRate);
      if (!made) {
        outcome.error = std::move(made.error);
        return outcome;
      }
      fingerprinter = std::move(*made.value);
    }
    verification =
        std::make_unique<BreakVerification>(decoder->Info().deliveredRate, options.verifyWithout,
                                            std::move(fingerprinter), options.verifyBothModes);
  }
  // The level profile is measured only for the picture.
  std::optional<levels::LevelProfileCollector> levels;
  if (Wants(options, OutputFormat::kSvg)) {
    levels.emplace(decoder->Info().deliveredRate);
  }
  Result<AnalysisLists> lists = AnalyseDecoded(job, options, backend, *decoder, console,
                                               verification.get(), levels ? &*levels : nullptr);
  if (!lists) {
    outcome.error = "analysis failed: " + lists.error;
    return outcome;
  }
  NoteReadProblems(job, options, *decoder, reporter);
  outcome.ok = true;
  if (verification && lists.value->alsoModeCommercial) {
    verification->SetOtherMode(*lists.value->alsoModeCommercial);
  }
  outcome.report = ReportOf(input, options, *decoder, std::move(*lists.value));
  if (verification && deferred != nullptr) {
    *deferred = std::move(verification);
  } else if (verification) {
    verification->Apply(outcome.report);
  }
  PlaceOnTimeline(outcome.report, decoder->Timeline(), outcome.report.startOffsetSeconds);
  if (options.follow && outcome.report.video.known) {
    // Followed, the stream could not tell the video's length; the finished
    // file can.
    outcome.report.video = media.VideoSpanNow(source);
  }
  if (!options.follow && GrewWhileRead(source)) {
    outcome.warning =
        "the recording grew while it was analysed; run again when it is complete or use --follow";
  }
  NoteTimeline(job, options, outcome.report, decoder->Timeline().SecondsAt(0.0), reporter);
  if (levels) {
    outcome.report.levels = levels->Finish();
    // Measured from the filter's first sample; holes are filled, so only
    // where that sample lies on the timeline moves the picture's levels.
    outcome.report.levels.startSeconds =
        outcome.report.filterSeconds ? decoder->Timeline().SecondsAt(0.0) : 0.0;
  }
  return outcome;
}

}  // namespace tessaly::cut
