// SPDX-License-Identifier: MIT
// Operations on lists of ResultRecord that both finish passes use.
#pragma once

#include <cstdint>

#include "records/result_record.h"

namespace tessaly::detection {

// Marks a record, while a scoring step runs, as moved to the other list; the
// next RemoveMoved of its list drops it, so the mark never reaches a result.
inline constexpr std::int32_t kMovedKind = -6;

// Ascending by start; records with equal starts keep their order.
void SortByStart(ResultList& records);

enum class PieceCounting { kKeepFlag, kCountPieces };

// Joins each record with the successors that start exactly where it ends:
// the record grows to the successor's end and the successor goes. With
// kCountPieces the piece count grows (one more per absorbed record).
void JoinTouching(ResultList& records, PieceCounting counting);

// Appends {start, end, |end - start|, kind, pieceCount} to `other` and marks
// `record` as moved.
void MoveRecord(ResultRecord& record, ResultList& other, std::int32_t pieceCount);

inline bool IsMoved(const ResultRecord& record) {
  return record.kind == kMovedKind;
}

// Drops every record marked as moved, keeping the order of the others.
void RemoveMoved(ResultList& records);

}  // namespace tessaly::detection
