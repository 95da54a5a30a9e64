// SPDX-License-Identifier: MIT
#include "tools/output/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "tools/output/folder_file.h"

namespace tessaly::cut {
namespace {

constexpr std::chrono::milliseconds kRetryInterval{5};

FileDescriptor OpenLockFile(int folder, std::string& error) {
  struct stat status {};
  std::string reason;
  if (StatusIn(folder, kSidecarLockName, status, reason) && !S_ISREG(status.st_mode)) {
    error = "it is " + FileKindName(status.st_mode);
    return FileDescriptor();
  }
  constexpr int kSafely = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  FileDescriptor file(::openat(folder, kSidecarLockName, O_RDWR | O_CREAT | kSafely, 0644));
  if (!file.IsOpen() && errno == EACCES) {
    // Another user's lock file: a read-only descriptor locks it as well.
    file = FileDescriptor(::openat(folder, kSidecarLockName, O_RDONLY | kSafely));
  }
  if (!file.IsOpen()) {
    error = errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno);
    return file;
  }
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    error = "it is " + FileKindName(status.st_mode);
    return FileDescriptor();
  }
  return file;
}

}  // namespace

FolderLock FolderLock::Take(int folder, std::string& error) {
  FileDescriptor file = OpenLockFile(folder, error);
  if (!file.IsOpen()) {
    error = "cannot open the lock file " + std::string(kSidecarLockName) + ": " + error;
    return FolderLock(FileDescriptor());
  }
  const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
  while (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error = "cannot lock " + std::string(kSidecarLockName) + ": " + std::strerror(errno);
      return FolderLock(FileDescriptor());
    }
    if (std::chrono::steady_clock::now() >= giveUp) {
      error = std::string(kSidecarLockName) + " stayed locked by another process for " +
              std::to_string(kLongestWait.count()) + " s";
      return FolderLock(FileDescriptor());
    }
    std::this_thread::sleep_for(kRetryInterval);
  }
  return FolderLock(std::move(file));
}

}  // namespace tessaly::cut
