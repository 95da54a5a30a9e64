// SPDX-License-Identifier: MIT
#include "tools/output/result_output.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "tools/formats/result_writers.h"
#include "tools/output/atomic_file_write.h"
#include "tools/output/output_files.h"
#include "tools/output/result_paths.h"
#include "tools/output/sidecar_ledger.h"
#include "tools/output/sidecar_paths.h"

namespace tessaly::cut {

ResultOutput::ResultOutput(const CutOptions& options, std::ostream& out)
    : options_(options), out_(out) {}

Result<WrittenResult> ResultOutput::Write(const AnalysisReport& report,
                                          const std::optional<RecordingStamp>& stamp) {
  const auto withoutNotice = [](const Outcome& outcome) {
    return outcome ? Result<WrittenResult>::Success({})
                   : Result<WrittenResult>::Failure(outcome.error);
  };
  Result<WrittenResult> written = options_.sidecar           ? WriteSidecars(report, stamp)
                                  : options_.outputDirectory ? withoutNotice(WriteFiles(report))
                                                             : withoutNotice(WriteToStream(report));
  if (written) {
    ++written_;
  }
  return written;
}

Outcome ResultOutput::Commit() {
  if (!options_.outputFile || written_ == 0) {
    return Succeeded();
  }
  return WriteFileAtomically(*options_.outputFile, combined_.str());
}

Outcome ResultOutput::WriteFiles(const AnalysisReport& report) const {
  WriterSettings settings;
  settings.edlAction = options_.edlAction;
  // All formats of one input appear together or none does.
  OutputFiles files;
  for (const OutputFormat format : options_.formats) {
    std::ostringstream text;
    WriteReport(text, format, report, settings);
    files.Add(ResultPath(*options_.outputDirectory, report.input, format).string(), text.str());
  }
  return files.Commit();
}

// Every sidecar of the input is checked before any is written, so a refusal
// leaves the folder as it was; the check, the writing and the ledger's update
// hold the folder's lock, so runs side by side keep every entry.
Result<WrittenResult> ResultOutput::WriteSidecars(
    const AnalysisReport& report, const std::optional<RecordingStamp>& stamp) const {
  using Written = Result<WrittenResult>;
  WriterSettings settings;
  settings.edlAction = options_.edlAction;
  std::vector<SidecarFile> files;
  for (const OutputFormat format : options_.formats) {
    std::ostringstream text;
    WriteReport(text, format, report, settings);
    files.emplace_back(SidecarPath(report.input, format), text.str());
  }
  const std::string recording = SidecarRecordingName(report.input);
  SidecarLedger ledger = SidecarLedger::ReadLocked(files.front().first.parent_path());
  for (const auto& [path, contents] : files) {
    if (const Outcome allowed = ledger.MayReplace(path, recording, options_.force); !allowed) {
      return Written::Failure(allowed.error);
    }
  }
  // All sidecars of one input appear together or none does.
  OutputFiles output;
  for (const auto& [path, contents] : files) {
    output.AddRegularOnly(path.string(), contents);
  }
  if (const Outcome committed = output.Commit(); !committed) {
    return Written::Failure(committed.error);
  }
  // A ledger that is not updated costs only a --force next time.
  WrittenResult written;
  if (const Outcome recorded = ledger.Record(files, recording, stamp); !recorded) {
    written.notice = "sidecars written, but " + recorded.error;
  }
  return Written::Success(std::move(written));
}

Outcome ResultOutput::WriteToStream(const AnalysisReport& report) {
  WriterSettings settings;
  settings.edlAction = options_.edlAction;
  settings.csvHeader = written_ == 0;
  std::ostream& target = options_.outputFile ? static_cast<std::ostream&>(combined_) : out_;
  WriteReport(target, options_.formats.front(), report, settings);
  // A full disk or closed pipe shows up here, not at exit.
  target.flush();
  if (!target) {
    return Outcome::Failure(options_.outputFile
                                ? std::string("out of memory for the result")
                                : std::string("cannot write the result to standard output"));
  }
  return Succeeded();
}

}  // namespace tessaly::cut
