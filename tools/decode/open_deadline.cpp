// SPDX-License-Identifier: MIT
#include "tools/decode/open_deadline.h"

namespace tessaly::cut {

void OpenDeadline::Arm(std::chrono::milliseconds limit) {
  at_ = limit.count() > 0 ? Clock::now() + limit : Clock::time_point::max();
}

void OpenDeadline::Disarm() {
  at_ = Clock::time_point::max();
}

bool OpenDeadline::Passed() const {
  return at_ != Clock::time_point::max() && Clock::now() >= at_;
}

AVIOInterruptCB OpenDeadline::Callback() {
  return AVIOInterruptCB{&OpenDeadline::Check, this};
}

int OpenDeadline::Check(void* self) {
  return static_cast<const OpenDeadline*>(self)->Passed() ? 1 : 0;
}

}  // namespace tessaly::cut
