// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/remuxed_recordings.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "tools/decode/demuxer_opening.h"
#include "tools/formats/fixed_decimal.h"
#include "tools/formats/segment_timeline.h"
#include "tools/output/remuxed_paths.h"
#include "tools/output/staged_recording.h"
#include "tools/remux/cut_plan.h"
#include "tools/remux/keyframe_index.h"
#include "tools/remux/output_container.h"
#include "tools/remux/recording_clock.h"
#include "tools/remux/stream_copy_writer.h"

namespace tessaly::cut {
namespace {

using Notes = std::vector<std::string>;

std::string Seconds(double seconds) {
  return FormatFixed(seconds, 2);
}

// How far a cut moved onto a keyframe: "+0.51 s", "-0.29 s".
std::string Moved(double seconds) {
  std::string text(1, seconds < 0.0 ? '-' : '+');
  return text.append(Seconds(std::abs(seconds))).append(" s");
}

// What the recording is, as far as its remuxing needs to know.
struct Recording {
  std::string input;
  std::string demuxer;
  remux::RecordingClock clock;
};

Result<Recording> RecordingOf(const AnalysisReport& report) {
  Result<OpenedDemuxer> opened = OpenDemuxer(LocalInputSource(report.input));
  if (!opened) {
    return Result<Recording>::Failure(opened.error);
  }
  const AVFormatContext& format = *opened.value->format;
  return Result<Recording>::Success(
      {report.input, format.iformat->name,
       remux::ClockOf(format, report.audioStream, report.startOffsetSeconds,
                      report.filterSeconds ? remux::ReportTimes::kOnTimeline
                                           : remux::ReportTimes::kFromFirstSample)});
}

// Whether the last programme segment ends the report: then it runs on to
// the end of the file, which the analysis stops short of.
bool NoBreakFollows(const AnalysisReport& report) {
  double lastEnd = 0.0;
  for (const Segment& segment : report.programme) {
    lastEnd = std::max(lastEnd, segment.end);
  }
  return std::none_of(report.commercial.begin(), report.commercial.end(),
                      [&](const Segment& segment) { return segment.end > lastEnd; });
}

// A recording written under its temporary name, waiting to be put in
// place with the others of its input.
struct Written {
  StagedRecording staged;
  remux::StreamCopySummary summary;
};

// Writes `request` under a temporary name beside `path`.
Result<Written> WriteStaged(remux::StreamCopyRequest request, const std::filesystem::path& path,
                            bool mayReplace) {
  Result<StagedRecording> staged = StagedRecording::Begin(path, mayReplace);
  if (!staged) {
    return Result<Written>::Failure(staged.error);
  }
  request.output = staged.value->TemporaryPath();
  Result<remux::StreamCopySummary> copied = remux::CopyStreams(request);
  if (!copied) {
    return Result<Written>::Failure(path.string() + ": " + copied.error);
  }
  return Result<Written>::Success({std::move(*staged.value), std::move(*copied.value)});
}

// "1 stream copied", "3 streams copied".
std::string StreamsCopied(std::size_t streams) {
  return std::to_string(streams) + (streams == 1 ? " stream copied" : " streams copied");
}

void NoteLeftOut(const std::filesystem::path& path, const remux::StreamCopySummary& summary,
                 const std::string& muxer, Notes& notes) {
  for (const std::string& stream : summary.leftOut) {
    notes.push_back(path.string() + ": stream " + stream + " left out: a " + muxer +
                    " file cannot hold it");
  }
}

Result<remux::OutputContainer> ContainerOf(const std::filesystem::path& path,
                                           const Recording& recording) {
  Result<remux::OutputContainer> container = remux::ContainerFor(path, recording.demuxer);
  if (!container) {
    container.error = path.string() + ": " + container.error;
  }
  return container;
}

Result<Written> WriteCut(const CutOptions& options, const AnalysisReport& report,
                         const Recording& recording, const std::filesystem::path& path,
                         Notes& notes) {
  const Result<remux::OutputContainer> container = ContainerOf(path, recording);
  if (!container) {
    return Result<Written>::Failure(container.error);
  }
  const Result<remux::KeyframeIndex> index = remux::IndexKeyframes(recording.input);
  if (!index) {
    return Result<Written>::Failure(index.error);
  }
  // No break found: the whole recording is programme.
  const bool noBreak = report.programme.empty() && report.commercial.empty();
  std::vector<remux::TimeSpan> programme;
  for (const Segment& segment : report.programme) {
    programme.push_back({remux::TimelineSeconds(segment.start, recording.clock),
                         remux::TimelineSeconds(segment.end, recording.clock)});
  }
  if (noBreak) {
    programme.push_back({0.0, index.value->endSeconds});
  }
  const remux::CutPlan plan =
      remux::PlanCuts(programme, noBreak || NoBreakFollows(report), *index.value);
  if (plan.parts.empty()) {
    return Result<Written>::Failure(
        path.string() + ": nothing to keep: no programme segment spans a keyframe interval");
  }
  remux::StreamCopyRequest request;
  request.input = recording.input;
  request.muxer = container.value->muxer;
  for (const remux::KeptPart& part : plan.parts) {
    request.kept.push_back(part.kept);
  }
  request.keptRunsToTheEnd = plan.lastRunsToTheEnd;
  Result<Written> written = WriteStaged(request, path, !options.sidecar || options.force);
  if (!written) {
    return written;
  }
  const remux::StreamCopySummary& copied = written.value->summary;
  double kept = 0.0;
  for (const remux::TimeSpan& part : request.kept) {
    kept += part.end - part.start;
  }
  notes.push_back(path.string() + ": " + StreamsCopied(copied.streamsCopied) + ", " +
                  Seconds(kept) + " s of " + Seconds(index.value->endSeconds) + " s kept" +
                  (noBreak ? " (no break found: a copy)" : ""));
  if (!noBreak) {
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
      const remux::KeptPart& part = plan.parts[i];
      const bool toTheEnd = plan.lastRunsToTheEnd && i + 1 == plan.parts.size();
      notes.push_back(path.string() + ": programme " + Seconds(part.found.start) + " to " +
                      Seconds(part.found.end) + " s kept from " + Seconds(part.kept.start) +
                      " s (" + Moved(part.kept.start - part.found.start) + ") to " +
                      (toTheEnd ? "the end (" + Seconds(part.kept.end) + " s)"
                                : Seconds(part.kept.end) + " s (" +
                                      Moved(part.kept.end - part.found.end) + ")"));
    }
  }
  NoteLeftOut(path, copied, request.muxer, notes);
  return written;
}

Result<Written> WriteChaptered(const CutOptions& options, const AnalysisReport& report,
                               const Recording& recording, const std::filesystem::path& path,
                               Notes& notes) {
  const Result<remux::OutputContainer> container = ContainerOf(path, recording);
  if (!container) {
    return Result<Written>::Failure(container.error);
  }
  if (!container.value->holdsChapters) {
    return Result<Written>::Failure(path.string() + ": a " + container.value->muxer +
                                    " file cannot hold chapters; name it .mkv or .mp4");
  }
  remux::StreamCopyRequest request;
  request.input = recording.input;
  request.muxer = container.value->muxer;
  request.kept = {{0.0, 0.0}};
  request.keptRunsToTheEnd = true;
  for (const TimedSegment& entry : Timeline(report)) {
    request.chapters.push_back(
        {std::max(0.0, remux::TimelineSeconds(entry.segment.start, recording.clock)),
         std::max(0.0, remux::TimelineSeconds(entry.segment.end, recording.clock)),
         entry.commercial ? "Commercial" : "Programme"});
  }
  Result<Written> written = WriteStaged(request, path, !options.sidecar || options.force);
  if (!written) {
    return written;
  }
  const remux::StreamCopySummary& copied = written.value->summary;
  notes.push_back(path.string() + ": " + StreamsCopied(copied.streamsCopied) + ", " +
                  std::to_string(request.chapters.size()) + " chapters");
  NoteLeftOut(path, copied, request.muxer, notes);
  return written;
}

}  // namespace

Result<std::vector<std::string>> WriteRemuxedRecordings(const CutOptions& options,
                                                        const AnalysisReport& report) {
  using Noted = Result<Notes>;
  Notes notes;
  const auto cutPath = CutRecordingPath(options, report.input);
  const auto chapteredPath = ChapteredRecordingPath(options, report.input);
  if (!cutPath && !chapteredPath) {
    return Noted::Success(std::move(notes));
  }
  const Result<Recording> recording = RecordingOf(report);
  if (!recording) {
    return Noted::Failure(recording.error);
  }
  // Both are written before either is put in place, so a failure while
  // writing either leaves neither.
  std::vector<StagedRecording> staged;
  if (cutPath) {
    Result<Written> cut = WriteCut(options, report, *recording.value, *cutPath, notes);
    if (!cut) {
      return Noted::Failure(cut.error);
    }
    staged.push_back(std::move(cut.value->staged));
  }
  if (chapteredPath) {
    Result<Written> chaptered =
        WriteChaptered(options, report, *recording.value, *chapteredPath, notes);
    if (!chaptered) {
      return Noted::Failure(chaptered.error);
    }
    staged.push_back(std::move(chaptered.value->staged));
  }
  for (StagedRecording& file : staged) {
    if (const Outcome finished = file.Finish(); !finished) {
      return Noted::Failure(finished.error);
    }
  }
  return Noted::Success(std::move(notes));
}

}  // namespace tessaly::cut
