// SPDX-License-Identifier: MIT
#include "tests/tools/fifo_reader.h"

#include <fcntl.h>
#include <unistd.h>

namespace tessaly::test {

FifoReader::FifoReader(std::filesystem::path fifo) : fifo_(std::move(fifo)) {
  thread_ = std::thread([this] {
    const int descriptor = ::open(fifo_.c_str(), O_RDONLY);
    if (descriptor < 0) {
      return;
    }
    char buffer[512];
    ssize_t count = 0;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0) {
      received_.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
  });
}

FifoReader::~FifoReader() {
  Finish();
}

std::string FifoReader::Finish() {
  if (thread_.joinable()) {
    // Succeeds only while the reader still waits in open: it then sees the
    // end at once.
    if (const int unblock = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK); unblock >= 0) {
      ::close(unblock);
    }
    thread_.join();
  }
  return received_;
}

}  // namespace tessaly::test
