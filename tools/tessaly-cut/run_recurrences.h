// SPDX-License-Identifier: MIT
// Where each input of a run recurs: in the archive's recordings and in the
// run's other inputs (and elsewhere in itself), whatever --jobs. In-run
// inputs have negative keys, -(input + 1); the archive's are its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/archive/archive_reader.h"
#include "tools/fingerprint/recurrence_finder.h"

namespace tessaly::cut {

inline fingerprint::RecordingKey RunKey(std::size_t input) {
  return -static_cast<fingerprint::RecordingKey>(input) - 1;
}

// `archived[i]`: the archive's key of input i when it is in there already,
// which is then not a partner of itself.
std::vector<std::vector<fingerprint::Recurrence>> FindRunRecurrences(
    const std::vector<fingerprint::Fingerprint>& inputs,
    const std::vector<std::optional<fingerprint::RecordingKey>>& archived,
    archive::ArchiveReader& reader, const fingerprint::RecurrenceRules& rules);

}  // namespace tessaly::cut
