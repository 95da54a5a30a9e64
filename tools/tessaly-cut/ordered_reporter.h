// SPDX-License-Identifier: MIT
// Collects the outcomes of the inputs and puts them out strictly in input
// order. Messages of the input that is next in line go to the console at
// once; those of later inputs wait until every earlier input is done.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/output/result_output.h"
#include "tools/tessaly-cut/console.h"
#include "tools/tessaly-cut/cut_options.h"
#include "tools/tessaly-cut/input_outcome.h"

namespace tessaly::cut {

class OrderedReporter {
 public:
  // `out` is where results go without -o or --output-dir.
  OrderedReporter(const CutOptions& options, std::ostream& out, Console& console);

  // A message about input `job`, from any thread.
  void Note(std::size_t job, const std::string& line);

  // Input `job` is done; writes its result (or its error) as soon as every
  // earlier input is done too.
  void Finish(std::size_t job, InputOutcome outcome);

  // After every input is done: commits the -o file; returns the exit code.
  int Close();

 private:
  void Emit(std::size_t job);
  void ReleaseWaitingMessages(std::size_t job);

  const CutOptions& options_;
  Console& console_;
  std::mutex mutex_;
  ResultOutput output_;
  std::vector<std::optional<InputOutcome>> outcomes_;
  std::vector<std::vector<std::string>> waiting_;
  std::size_t next_ = 0;
  std::size_t succeeded_ = 0;
  std::size_t failed_ = 0;
  std::size_t skipped_ = 0;  // sidecars current
  std::size_t warned_ = 0;   // written with a warning
};

}  // namespace tessaly::cut
