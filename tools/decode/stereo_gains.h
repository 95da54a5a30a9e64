// SPDX-License-Identifier: MIT
// How much of one input channel goes into the left and the right of a
// stereo downmix.
#pragma once

namespace tessaly::cut {

struct StereoGains {
  double left = 0.0;
  double right = 0.0;

  friend bool operator==(const StereoGains&, const StereoGains&) = default;
};

}  // namespace tessaly::cut
