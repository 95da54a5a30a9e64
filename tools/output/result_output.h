// SPDX-License-Identifier: MIT
// Puts the results where the command line says: one file per input and
// format with --output-dir, or beside each recording with --sidecar, else every result in turn into
// one stream, which is the -o file (committed once at the end) or standard output.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "tools/output/recording_stamp.h"
#include "tools/report/analysis_report.h"
#include "tools/result/result.h"
#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

// A result that was written.
struct WrittenResult {
  std::string notice;  // what went wrong that did not fail the input; empty when nothing did
};

class ResultOutput {
 public:
  // `out` is where results go without -o or --output-dir.
  ResultOutput(const CutOptions& options, std::ostream& out);

  // Writes the result of one input. Results are written in the order they
  // should appear. A sidecar ledger that could not be updated is a notice,
  // not a failure.
  // Sidecars note `stamp`, what the recording was before it was analysed.
  Result<WrittenResult> Write(const AnalysisReport& report,
                              const std::optional<RecordingStamp>& stamp = std::nullopt);

  // After the last result: writes the -o file, if any result went into it.
  Outcome Commit();

 private:
  Outcome WriteFiles(const AnalysisReport& report) const;
  Result<WrittenResult> WriteSidecars(const AnalysisReport& report,
                                      const std::optional<RecordingStamp>& stamp) const;
  Outcome WriteToStream(const AnalysisReport& report);

  const CutOptions& options_;
  std::ostream& out_;
  std::size_t written_ = 0;      // results written so far
  std::ostringstream combined_;  // the -o file's contents until it is committed
};

}  // namespace tessaly::cut
