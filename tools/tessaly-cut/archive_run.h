// SPDX-License-Identifier: MIT
// A run with --archive: every input is analysed first (in parallel with
// --jobs), then each is matched against the archive and the run's other
// inputs and decided, in input order, then added to the archive, one
// transaction each.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/output/recording_stamp.h"
#include "tools/tessaly-cut/analysis_backend.h"
#include "tools/tessaly-cut/console.h"
#include "tools/tessaly-cut/cut_options.h"
#include "tools/tessaly-cut/media_library.h"
#include "tools/tessaly-cut/ordered_reporter.h"

namespace tessaly::cut {

// `perInput`: each input's options (its channel's section applied);
// `stamps`: what each recording was before it was analysed, for its
// sidecars; `refused`: inputs that fail before analysis, with the reason.
int RunInputsWithArchive(const CutOptions& options, const std::vector<CutOptions>& perInput,
                         const std::vector<std::optional<RecordingStamp>>& stamps,
                         const AnalysisBackend& backend, const MediaLibrary& media,
                         const std::map<std::size_t, std::string>& refused,
                         OrderedReporter& reporter, Console& console);

}  // namespace tessaly::cut
