// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/input_run.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/output/overwrite_check.h"
#include "tools/output/recording_stamp.h"
#include "tools/output/result_paths.h"
#include "tools/output/sidecar_ledger.h"
#include "tools/output/sidecar_paths.h"
#include "tools/tessaly-cut/archive_run.h"
#include "tools/tessaly-cut/input_analysis.h"
#include "tools/tessaly-cut/job_pool.h"
#include "tools/tessaly-cut/ordered_reporter.h"
#include "tools/tessaly-cut/remuxed_outcome.h"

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
                           const AnalysisBackend& backend, const MediaLibrary& media,
                           OrderedReporter& reporter, Console& console) {
  InputOutcome outcome;
  try {
    outcome = AnalyseInput(job, options, backend, media, reporter, console);
  } catch (const std::exception& failure) {
    outcome = InputOutcome{};
    outcome.error = std::string("internal error: ") + failure.what();
  } catch (...) {
    outcome = InputOutcome{};
    outcome.error = "internal error: an unknown failure";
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
    const std::string recording = SidecarRecordingName(options.inputs[i]);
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

// What each recording of a --sidecar run is before it is analysed; with
// the sidecars of every format current it is skipped, unless --force.
struct SidecarPlan {
  std::vector<std::optional<RecordingStamp>> stamps;
  std::vector<bool> current;
};

SidecarPlan PlanSidecars(const CutOptions& options, const std::vector<CutOptions>& perInput) {
  SidecarPlan plan{std::vector<std::optional<RecordingStamp>>(options.inputs.size()),
                   std::vector<bool>(options.inputs.size(), false)};
  if (!options.sidecar) {
    return plan;
  }
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    plan.stamps[i] = StampOf(options.inputs[i], perInput[i]);
    // The ledger knows nothing of the recordings --cut and --chapters-into
    // make, so a run asking for them always analyses.
    if (!plan.stamps[i] || options.force || options.cut || options.chaptersInto) {
      continue;
    }
    const std::string recording = SidecarRecordingName(options.inputs[i]);
    const SidecarLedger ledger =
        SidecarLedger::Read(SidecarPath(options.inputs[i], options.formats.front()).parent_path());
    plan.current[i] =
        std::all_of(options.formats.begin(), options.formats.end(), [&](OutputFormat format) {
          return ledger.IsCurrent(SidecarPath(options.inputs[i], format), recording,
                                  *plan.stamps[i]);
        });
  }
  return plan;
}

}  // namespace

int RunInputs(const CutOptions& options, const AnalysisBackend& backend, const MediaLibrary& media,
              std::ostream& out, Console& console) {
  return RunInputs(options, std::vector<CutOptions>(options.inputs.size(), options), backend, media,
                   out, console);
}

int RunInputs(const CutOptions& options, const std::vector<CutOptions>& perInput,
              const AnalysisBackend& backend, const MediaLibrary& media, std::ostream& out,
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
  const SidecarPlan plan = PlanSidecars(options, perInput);
  OrderedReporter reporter(options, out, console);
  console.ExpectInputs(options.inputs.size());
  if (options.archive) {
    // Every input is analysed: the matching needs each one's fingerprint.
    return RunInputsWithArchive(options, perInput, plan.stamps, backend, media, collisions,
                                reporter, console);
  }
  RunJobs(options.inputs.size(), static_cast<std::size_t>(options.jobs), [&](std::size_t job) {
    InputOutcome outcome;
    if (const auto collision = collisions.find(job); collision != collisions.end()) {
      outcome.error = collision->second;
    } else if (plan.current[job]) {
      outcome.skipped = true;
    } else {
      outcome = WithRemuxedRecordings(
          job, perInput[job], AnalyseCaught(job, perInput[job], backend, media, reporter, console),
          reporter, media);
      outcome.stamp = plan.stamps[job];
    }
    reporter.Finish(job, std::move(outcome));
    console.InputFinished();
  });
  return reporter.Close();
}

}  // namespace tessaly::cut
