// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/input_run.h"

#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "tools/output/overwrite_check.h"
#include "tools/output/result_paths.h"
#include "tools/output/sidecar_ledger.h"
#include "tools/output/sidecar_paths.h"
#include "tools/tessaly-cut/input_analysis.h"
#include "tools/tessaly-cut/job_pool.h"
#include "tools/tessaly-cut/ordered_reporter.h"
#include "tools/tessaly-cut/remuxed_recordings.h"

namespace tessaly::cut {
namespace {

bool CreateOutputDirectory(const std::string& directory, Console& console) {
  std::error_code code;
  std::filesystem::create_directories(directory, code);
  if (code || !std::filesystem::is_directory(directory)) {
    console.Message(kMessagePrefix + directory + ": cannot create the output directory");
    return false;
  }
  return true;
}

// The job boundary: whatever goes wrong with one input (out of memory, a
// failure inside a library, anything thrown through the decoder's thread)
// fails that input with a message, and the others go on.
InputOutcome AnalyseCaught(std::size_t job, const CutOptions& options,
                           const AnalysisBackend& backend, OrderedReporter& reporter,
                           Console& console) {
  InputOutcome outcome;
  try {
    outcome = AnalyseInput(job, options, backend, reporter, console);
  } catch (const std::exception& failure) {
    outcome = InputOutcome{};
    outcome.error = std::string("internal error: ") + failure.what();
  } catch (...) {
    outcome = InputOutcome{};
    outcome.error = "internal error: an unknown failure";
  }
  return outcome;
}

// The recordings of --cut and --chapters-into, made once the breaks are
// known: an input whose recording cannot be written fails, with the same
// job boundary as its analysis.
InputOutcome WithRemuxedRecordings(std::size_t job, const CutOptions& options, InputOutcome outcome,
                                   OrderedReporter& reporter) {
  if (!outcome.ok || !(options.cut || options.chaptersInto)) {
    return outcome;
  }
  Result<std::vector<std::string>> written = Result<std::vector<std::string>>::Failure("");
  try {
    written = WriteRemuxedRecordings(options, outcome.report);
  } catch (const std::exception& failure) {
    written.error = std::string("internal error: ") + failure.what();
  }
  if (!written) {
    return InputOutcome{.ok = false, .report = {}, .error = std::move(written.error)};
  }
  if (options.verbosity != Verbosity::kQuiet) {
    for (const std::string& line : *written.value) {
      reporter.Note(job, line);
    }
  }
  return outcome;
}

// Sidecars that may not be replaced fail their input before it is analysed
// (and are checked once more when they are written). With --force that is
// only what is not a regular file or a link.
std::map<std::size_t, std::string> RefusedSidecars(const CutOptions& options) {
  std::map<std::size_t, std::string> refused;
  if (!options.sidecar) {
    return refused;
  }
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    const std::string recording = std::filesystem::path(options.inputs[i]).filename().string();
    const SidecarLedger ledger =
        SidecarLedger::Read(SidecarPath(options.inputs[i], options.formats.front()).parent_path());
    for (const OutputFormat format : options.formats) {
      if (const Outcome allowed =
              ledger.MayReplace(SidecarPath(options.inputs[i], format), recording, options.force);
          !allowed) {
        refused[i] = allowed.error;
        break;
      }
    }
  }
  return refused;
}

}  // namespace

int RunInputs(const CutOptions& options, const AnalysisBackend& backend, std::ostream& out,
              Console& console) {
  // Before anything is read or created: no result may replace an input.
  if (const Outcome checked =
          CheckNoOutputIsAnInput(options.inputs, PlannedOutputFiles(options),
                                 !options.outputFile && !options.outputDirectory);
      !checked) {
    console.Message(kMessagePrefix + checked.error);
    return kExitFailed;
  }
  if (options.outputDirectory && !CreateOutputDirectory(*options.outputDirectory, console)) {
    return kExitFailed;
  }
  std::map<std::size_t, std::string> collisions = CollidingInputs(options);
  collisions.merge(CollidingSidecars(options));
  collisions.merge(RefusedSidecars(options));
  OrderedReporter reporter(options, out, console);
  RunJobs(options.inputs.size(), static_cast<std::size_t>(options.jobs), [&](std::size_t job) {
    if (const auto collision = collisions.find(job); collision != collisions.end()) {
      InputOutcome outcome;
      outcome.error = collision->second;
      reporter.Finish(job, std::move(outcome));
    } else {
      reporter.Finish(job, WithRemuxedRecordings(
                               job, options,
                               AnalyseCaught(job, options, backend, reporter, console), reporter));
    }
  });
  return reporter.Close();
}

}  // namespace tessaly::cut
