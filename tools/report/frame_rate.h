// SPDX-License-Identifier: MIT
// The frame rate that frame-numbered result formats count in.
#pragma once

namespace tessaly::cut {

// The video frame rate of a recording as a fraction, for the formats that
// count frames; recordings without video count 25 frames per second.
struct FrameRate {
  int numerator = 25;
  int denominator = 1;
  bool fromVideo = false;  // false: the default of 25, no video stream

  double PerSecond() const { return static_cast<double>(numerator) / denominator; }
  friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

}  // namespace tessaly::cut
