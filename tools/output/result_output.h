// SPDX-License-Identifier: MIT
// Puts the results where the command line says: one file per input and
// format with --output-dir, or beside each recording with --sidecar, else every result in turn into
// one stream, which is the -o file (committed once at the end) or standard output.
#pragma once

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>

#include "tools/report/analysis_report.h"
#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

class ResultOutput {
 public:
  // `out` is where results go without -o or --output-dir.
  ResultOutput(const CutOptions& options, std::ostream& out);

  // Writes the result of one input; on failure returns false and sets
  // `error`. Results are written in the order they should appear. `notice`
  // gets what went wrong that did not fail the input (a sidecar ledger
  // that could not be updated).
  bool Write(const AnalysisReport& report, std::string& error, std::string& notice);

  // After the last result: writes the -o file, if any result went into it.
  bool Commit(std::string& error);

 private:
  bool WriteFiles(const AnalysisReport& report, std::string& error) const;
  bool WriteSidecars(const AnalysisReport& report, std::string& error, std::string& notice) const;
  bool WriteToStream(const AnalysisReport& report, std::string& error);

  const CutOptions& options_;
  std::ostream& out_;
  std::size_t written_ = 0;      // results written so far
  std::ostringstream combined_;  // the -o file's contents until it is committed
};

}  // namespace tessaly::cut
