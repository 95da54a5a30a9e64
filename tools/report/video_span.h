// SPDX-License-Identifier: MIT
// Where a recording's video lies on its presentation timeline, so that the
// formats that number frames count them as a player shows them.
#pragma once

namespace tessaly::cut {

struct VideoSpan {
  bool known = false;              // false: no video, or no timestamps (frames count from 0 s)
  double firstFrameSeconds = 0.0;  // the first frame's presentation time
  double durationSeconds = 0.0;    // the video stream's length; 0 when the container does not say

  friend bool operator==(const VideoSpan&, const VideoSpan&) = default;
};

}  // namespace tessaly::cut
