// SPDX-License-Identifier: MIT
// Audio missing from a recording (lost or damaged packets, a reception
// error), as a stretch of its presentation timeline.
#pragma once

namespace tessaly::cut {

struct TimelineHole {
  double start = 0.0;   // seconds on the presentation timeline
  double length = 0.0;  // seconds

  friend bool operator==(const TimelineHole&, const TimelineHole&) = default;
};

}  // namespace tessaly::cut
