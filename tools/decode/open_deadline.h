// SPDX-License-Identifier: MIT
// A deadline for FFmpeg's blocking work, checked through its interrupt
// callback: once it has passed, FFmpeg's reads give up with AVERROR_EXIT.
#pragma once

#include <chrono>

extern "C" {
#include <libavformat/avio.h>
}

namespace tessaly::cut {

class OpenDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  // Arms the deadline `limit` from now; a zero limit leaves it disarmed.
  void Arm(std::chrono::milliseconds limit);
  // From here on FFmpeg may take as long as it needs.
  void Disarm();
  bool Passed() const;

  // The callback for AVFormatContext::interrupt_callback; the object must
  // outlive the format context.
  AVIOInterruptCB Callback();

 private:
  static int Check(void* self);

  Clock::time_point at_ = Clock::time_point::max();
};

}  // namespace tessaly::cut
