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

bool ResultOutput::Write(const AnalysisReport& report, std::string& error, std::string& notice) {
  const bool written = options_.sidecar           ? WriteSidecars(report, error, notice)
                       : options_.outputDirectory ? WriteFiles(report, error)
                                                  : WriteToStream(report, error);
  if (written) {
    ++written_;
  }
  return written;
}

bool ResultOutput::Commit(std::string& error) {
  if (!options_.outputFile || written_ == 0) {
    return true;
  }
  return WriteFileAtomically(*options_.outputFile, combined_.str(), error);
}

bool ResultOutput::WriteFiles(const AnalysisReport& report, std::string& error) const {
  WriterSettings settings;
  settings.edlAction = options_.edlAction;
  // All formats of one input appear together or none does.
  OutputFiles files;
  for (const OutputFormat format : options_.formats) {
    std::ostringstream text;
    WriteReport(text, format, report, settings);
    files.Add(ResultPath(*options_.outputDirectory, report.input, format).string(), text.str());
  }
  return files.Commit(error);
}

// Every sidecar of the input is checked before any is written, so a refusal
// leaves the folder as it was; the check, the writing and the ledger's update
// hold the folder's lock, so runs side by side keep every entry.
bool ResultOutput::WriteSidecars(const AnalysisReport& report, std::string& error,
                                 std::string& notice) const {
  WriterSettings settings;
  settings.edlAction = options_.edlAction;
  std::vector<SidecarFile> files;
  for (const OutputFormat format : options_.formats) {
    std::ostringstream text;
    WriteReport(text, format, report, settings);
    files.emplace_back(SidecarPath(report.input, format), text.str());
  }
  const std::string recording = std::filesystem::path(report.input).filename().string();
  SidecarLedger ledger = SidecarLedger::ReadLocked(files.front().first.parent_path());
  for (const auto& [path, contents] : files) {
    if (!ledger.MayReplace(path, recording, options_.force, error)) {
      return false;
    }
  }
  // All sidecars of one input appear together or none does.
  OutputFiles output;
  for (const auto& [path, contents] : files) {
    output.AddRegularOnly(path.string(), contents);
  }
  if (!output.Commit(error)) {
    return false;
  }
  // A ledger that is not updated costs only a --force next time.
  if (std::string ledgerError; !ledger.Record(files, recording, ledgerError)) {
    notice = "sidecars written, but " + ledgerError;
  }
  return true;
}

bool ResultOutput::WriteToStream(const AnalysisReport& report, std::string& error) {
  WriterSettings settings;
  settings.edlAction = options_.edlAction;
  settings.csvHeader = written_ == 0;
  std::ostream& target = options_.outputFile ? static_cast<std::ostream&>(combined_) : out_;
  WriteReport(target, options_.formats.front(), report, settings);
  // A full disk or closed pipe shows up here, not at exit.
  target.flush();
  if (!target) {
    error = options_.outputFile ? std::string("out of memory for the result")
                                : std::string("cannot write the result to standard output");
    return false;
  }
  return true;
}

}  // namespace tessaly::cut
