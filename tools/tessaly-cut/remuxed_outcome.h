// SPDX-License-Identifier: MIT
// An input's outcome once the recordings --cut and --chapters-into make from
// it are written (see remuxed_recordings.h).
#pragma once

#include <cstddef>

#include "tools/tessaly-cut/cut_options.h"
#include "tools/tessaly-cut/input_outcome.h"
#include "tools/tessaly-cut/media_library.h"
#include "tools/tessaly-cut/ordered_reporter.h"

namespace tessaly::cut {

// `outcome` with the recordings of --cut and --chapters-into made, once the
// breaks are known: an input whose recording cannot be written fails, with
// the same job boundary as its analysis; each line of what was written is a
// note of the job.
InputOutcome WithRemuxedRecordings(std::size_t job, const CutOptions& options, InputOutcome outcome,
                                   OrderedReporter& reporter, const MediaLibrary& media);

}  // namespace tessaly::cut
