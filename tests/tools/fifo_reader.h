// SPDX-License-Identifier: MIT
// Reads everything written into a FIFO on a thread of its own, as the
// reader at the other end of a named pipe would.
#pragma once

#include <filesystem>
#include <string>
#include <thread>

namespace tessaly::test {

class FifoReader {
 public:
  // Starts reading `fifo`; the thread waits until a writer opens it.
  explicit FifoReader(std::filesystem::path fifo);
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // After the writer is done: what was read. Should nobody ever have opened
  // the FIFO for writing, the reader is let go with nothing.
  std::string Finish();

 private:
  std::filesystem::path fifo_;
  std::string received_;
  std::thread thread_;
};

}  // namespace tessaly::test
