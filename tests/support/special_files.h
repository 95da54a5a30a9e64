// SPDX-License-Identifier: MIT
// Things that may sit where a test's reader expects a regular file: a FIFO
// without a writer (a reader that opens it plainly blocks for good) or a
// directory. ReturnsWithin runs a
// read that must not block on them and, should it block on the FIFO anyway,
// opens the FIFO's writing end so that the test fails rather than hangs.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <utility>

namespace tessaly::test {

enum class SpecialFile { kFifo, kDirectory };

inline const char* NameOf(SpecialFile kind) {
  switch (kind) {
    case SpecialFile::kFifo:
      return "fifo";
    case SpecialFile::kDirectory:
      return "directory";
  }
  return "";
}

// Creates `kind` at `path`; false when it cannot.
inline bool MakeSpecialFile(SpecialFile kind, const std::filesystem::path& path) {
  std::error_code error;
  switch (kind) {
    case SpecialFile::kFifo:
      return ::mkfifo(path.c_str(), 0600) == 0;
    case SpecialFile::kDirectory:
      return std::filesystem::create_directory(path, error);
  }
  return false;
}

// Runs read() on a thread of its own and waits up to `guard` for it. True
// when it returned in time. Otherwise the writing end of the FIFO at `path`
// is opened and closed, which ends a read blocked on it, and false comes back.
template <typename Read>
bool ReturnsWithin(std::chrono::seconds guard, const std::filesystem::path& path, Read&& read) {
  auto running = std::async(std::launch::async, std::forward<Read>(read));
  if (running.wait_for(guard) == std::future_status::ready) return true;
  const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);
  running.wait();
  return false;
}

}  // namespace tessaly::test
