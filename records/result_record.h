// One segment of a result list, and the list: what the analyzer hands out
// and what the steps of a detection pass pass between them, always by value.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaly {

// `end` is exclusive.
struct ResultRecord {
  double start = 0.0;
  double end = 0.0;
  double length = 0.0;
  std::int32_t label = 0;
  std::int32_t flag = 0;

  friend bool operator==(const ResultRecord&, const ResultRecord&) = default;
};

using ResultList = std::vector<ResultRecord>;

}  // namespace tessaly
