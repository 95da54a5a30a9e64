// SPDX-License-Identifier: MIT
// The terminal's width, and a thread that hears when it changes: SIGWINCH
// is blocked in the constructor, before any other thread exists, so that
// every later thread inherits the mask and the signal is taken only here,
// by sigwait, with no handler and no state outside this object.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace tessaly::cut {

// The columns of the terminal open on `descriptor` (TIOCGWINSZ), or 80 when
// it says none.
std::size_t TerminalColumns(int descriptor);

class TerminalResizeWatch {
 public:
  // Calls `resized` on its own thread after each SIGWINCH until destroyed.
  explicit TerminalResizeWatch(std::function<void()> resized);
  ~TerminalResizeWatch();
  TerminalResizeWatch(const TerminalResizeWatch&) = delete;
  TerminalResizeWatch& operator=(const TerminalResizeWatch&) = delete;

 private:
  std::function<void()> resized_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace tessaly::cut
