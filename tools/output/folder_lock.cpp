// SPDX-License-Identifier: MIT
#include "tools/output/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "tools/output/folder_file.h"

namespace tessaly::cut {
namespace {

constexpr std::chrono::milliseconds kRetryInterval{5};

Result<FileDescriptor> OpenLockFile(int folder) {
  using Opened = Result<FileDescriptor>;
  if (const Result<std::optional<struct stat>> existing = StatusIn(folder, kSidecarLockName);
      existing && *existing.value && !S_ISREG((*existing.value)->st_mode)) {
    return Opened::Failure("it is " + FileKindName((*existing.value)->st_mode));
  }
  constexpr int kSafely = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  FileDescriptor file(::openat(folder, kSidecarLockName, O_RDWR | O_CREAT | kSafely, 0644));
  if (!file.IsOpen() && errno == EACCES) {
    // Another user's lock file: a read-only descriptor locks it as well.
    file = FileDescriptor(::openat(folder, kSidecarLockName, O_RDONLY | kSafely));
  }
  if (!file.IsOpen()) {
    return Opened::Failure(errno == ELOOP ? std::string("it is a symbolic link")
                                          : std::string(std::strerror(errno)));
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return Opened::Failure("it is " + FileKindName(status.st_mode));
  }
  return Opened::Success(std::move(file));
}

}  // namespace

Result<FolderLock> FolderLock::Take(int folder) {
  using Taken = Result<FolderLock>;
  Result<FileDescriptor> opened = OpenLockFile(folder);
  if (!opened) {
    return Taken::Failure("cannot open the lock file " + std::string(kSidecarLockName) + ": " +
                          opened.error);
  }
  FileDescriptor file = std::move(*opened.value);
  const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
  while (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return Taken::Failure("cannot lock " + std::string(kSidecarLockName) + ": " +
                            std::strerror(errno));
    }
    if (std::chrono::steady_clock::now() >= giveUp) {
      return Taken::Failure(std::string(kSidecarLockName) +
                            " stayed locked by another process for " +
                            std::to_string(kLongestWait.count()) + " s");
    }
    std::this_thread::sleep_for(kRetryInterval);
  }
  return Taken::Success(FolderLock(std::move(file)));
}

}  // namespace tessaly::cut
