// SPDX-License-Identifier: MIT
#include "detection/shared/record_lists.h"

#include <algorithm>
#include <cmath>

namespace tessaly::detection {

// Sorts and joins lists of result records and moves records between them. JoinTouching compares
// list neighbours only, so its input should already be in start order, and MoveRecord leaves a
// marked record behind until RemoveMoved runs on its list.
void SortByStart(ResultList& records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const ResultRecord& a, const ResultRecord& b) { return a.start < b.start; });
}

void JoinTouching(ResultList& records, PieceCounting counting) {
  if (records.empty()) return;
  ResultList joined;
  joined.reserve(records.size());
  joined.push_back(records.front());
  for (std::size_t i = 1; i < records.size(); ++i) {
    ResultRecord& current = joined.back();
    // The match is exact. {0,10}, {10,25}, {30,40} become {0,25} with length 25 and {30,40}.
    if (current.end == records[i].start) {
      current.end = records[i].end;
      current.length = current.end - current.start;
      if (counting == PieceCounting::kCountPieces) ++current.pieceCount;
    } else {
      joined.push_back(records[i]);
    }
  }
  records = std::move(joined);
}

void MoveRecord(ResultRecord& record, ResultList& other, std::int32_t pieceCount) {
  other.push_back(
      {record.start, record.end, std::abs(record.end - record.start), record.kind, pieceCount});
  // Marked after the push, which copies the original kind. `record` must not lie in `other`, where
  // the push could reallocate it away.
  record.kind = kMovedKind;
}

void RemoveMoved(ResultList& records) {
  std::erase_if(records, IsMoved);
}

}  // namespace tessaly::detection
