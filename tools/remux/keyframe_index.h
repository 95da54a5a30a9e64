// SPDX-License-Identifier: MIT
// Where a recording's video can be cut without re-encoding: the times of
// its video keyframes, found by reading every packet once.
#pragma once

#include <string>
#include <vector>

#include "tools/result/result.h"

namespace tessaly::cut::remux {

struct KeyframeIndex {
  bool hasVideo = false;
  // Seconds on the recording's timeline (recording_clock.h), ascending.
  std::vector<double> keyframes;
  // Where the last packet of any stream ends.
  double endSeconds = 0.0;

  bool operator==(const KeyframeIndex&) const = default;
};

// The keyframes of the first video stream that is not a cover picture.
Result<KeyframeIndex> IndexKeyframes(const std::string& input);

}  // namespace tessaly::cut::remux
