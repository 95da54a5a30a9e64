// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/terminal_resize_watch.h"

#include <pthread.h>
#include <sys/ioctl.h>

#include <csignal>

namespace tessaly::cut {
namespace {

constexpr std::size_t kColumnsWhenUnknown = 80;

sigset_t ResizeSignal() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGWINCH);
  return signals;
}

}  // namespace

std::size_t TerminalColumns(int descriptor) {
  winsize size{};
  if (::ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return kColumnsWhenUnknown;
  }
  return size.ws_col;
}

TerminalResizeWatch::TerminalResizeWatch(std::function<void()> resized)
    : resized_(std::move(resized)) {
  const sigset_t signals = ResizeSignal();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  thread_ = std::thread([this] {
    const sigset_t waited = ResizeSignal();
    int received = 0;
    while (::sigwait(&waited, &received) == 0 && !stopping_) {
      resized_();
    }
  });
}

TerminalResizeWatch::~TerminalResizeWatch() {
  stopping_ = true;
  // The signal the thread waits for, sent to it alone, lets it see the stop.
  ::pthread_kill(thread_.native_handle(), SIGWINCH);
  thread_.join();
}

}  // namespace tessaly::cut
