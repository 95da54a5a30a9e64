// SPDX-License-Identifier: MIT
// One segment of a result list, and the list: what the analyzer hands out
// and what the steps of a detection pass pass between them, always by value.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaly {

// Times in seconds; `end` is exclusive.
struct ResultRecord {
  double start = 0.0;
  double end = 0.0;
  double length = 0.0;
  // What the segment is: the channel state of a run of mode 10, or a mark a
  // step of a finish pass gives its pieces (moved, inside a stretch...).
  std::int32_t kind = 0;
  // How many pieces of a finish pass the segment was joined from.
  std::int32_t pieceCount = 0;

  friend bool operator==(const ResultRecord&, const ResultRecord&) = default;
};

using ResultList = std::vector<ResultRecord>;

}  // namespace tessaly
