// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/remuxed_outcome.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::cut {

InputOutcome WithRemuxedRecordings(std::size_t job, const CutOptions& options, InputOutcome outcome,
                                   OrderedReporter& reporter, const MediaLibrary& media) {
  if (!outcome.ok || !(options.cut || options.chaptersInto)) {
    return outcome;
  }
  Result<std::vector<std::string>> written = Result<std::vector<std::string>>::Failure("");
  try {
    written = media.WriteRemuxedRecordings(options, outcome.report);
  } catch (const std::exception& failure) {
    written.error = std::string("internal error: ") + failure.what();
  }
  if (!written) {
    InputOutcome failed;
    failed.error = std::move(written.error);
    return failed;
  }
  if (options.verbosity != Verbosity::kQuiet) {
    for (const std::string& line : *written.value) {
      reporter.Note(job, line);
    }
  }
  return outcome;
}

}  // namespace tessaly::cut
