// SPDX-License-Identifier: MIT
// What the fuzz targets check besides the sanitizers: a broken promise stops
// the run with a message, as a crash would.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "records/result_record.h"

namespace tessaly::fuzz {

inline void Require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

inline bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool SameBits(const ResultList& a, const ResultList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameBits(a[i].start, b[i].start) || !SameBits(a[i].end, b[i].end) ||
        !SameBits(a[i].length, b[i].length) || a[i].kind != b[i].kind ||
        a[i].pieceCount != b[i].pieceCount) {
      return false;
    }
  }
  return true;
}

// Segments are finite, in order of their starts.
inline void CheckResultLists(const ResultList& programme, const ResultList& commercial) {
  for (const ResultList* list : {&programme, &commercial}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const ResultRecord& r = (*list)[i];
      Require(std::isfinite(r.start) && std::isfinite(r.end) && std::isfinite(r.length),
              "a segment time is not finite");
      if (i > 0) Require((*list)[i - 1].start <= r.start, "segments out of order");
    }
  }
}

}  // namespace tessaly::fuzz
