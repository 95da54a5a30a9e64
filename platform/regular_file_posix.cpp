// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/regular_file.h"

namespace tessaly::platform {
namespace {

// The descriptor travels in the handle, offset by one so that null means closed.
int DescriptorOf(void* handle) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle) - 1);
}

void* HandleOf(int descriptor) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor) + 1);
}

}  // namespace

std::optional<RegularFile> RegularFile::Open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return std::nullopt;
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  return RegularFile(HandleOf(descriptor));
}

std::size_t RegularFile::Read(char* buffer, std::size_t size) {
  if (handle_ == nullptr) return 0;
  for (;;) {
    const ssize_t got = ::read(DescriptorOf(handle_), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

void RegularFile::Close() {
  if (handle_ != nullptr) ::close(DescriptorOf(handle_));
  handle_ = nullptr;
}

}  // namespace tessaly::platform
