// SPDX-License-Identifier: MIT
// Mode 11: from the quiet-frame times of one profile to its boundary list.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaly::mode11 {

// Whole seconds analysed: frames times seconds per frame, truncated.
std::int64_t RecordingSeconds(std::int64_t frameCount, double blockSeconds);

// Keeps the first and the last entry, and each inner entry that has a
// neighbour closer than 121 s; order is preserved.
std::vector<double> IsolationFilter(const std::vector<double>& marked);

// The boundary list of one profile: empty, or 0.0, the surviving inner
// boundaries and `secondCount`. `eventTimes` is ascending. When the list has
// more than two entries, `denseBoundaries` tells whether no two consecutive
// entries are more than 600 s apart; otherwise it is left as it was.
std::vector<double> ExtractBoundaries(const std::vector<double>& eventTimes,
                                      std::int64_t secondCount, bool& denseBoundaries);

}  // namespace tessaly::mode11
