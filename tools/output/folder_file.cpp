// SPDX-License-Identifier: MIT
#include "tools/output/folder_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tessaly::cut {

// umask can only be read by setting it; nothing else in this program
// creates files meanwhile.
mode_t NewFileMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

Result<FileDescriptor> OpenFolder(const std::filesystem::path& folder) {
  const std::string name = folder.empty() ? std::string(".") : folder.string();
  // O_PATH needs only search permission, as writing a file in the folder
  // by its name does: a folder that may not be listed still works.
  FileDescriptor descriptor(::open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!descriptor.IsOpen()) {
    return Result<FileDescriptor>::Failure(std::strerror(errno));
  }
  return Result<FileDescriptor>::Success(std::move(descriptor));
}

std::string FileKindName(mode_t mode) {
  if (S_ISLNK(mode)) {
    return "a symbolic link";
  }
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISDIR(mode)) {
    return "a directory";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "a device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return S_ISREG(mode) ? "a regular file" : "not a regular file";
}

Result<std::optional<struct stat>> StatusIn(int folder, const std::string& name) {
  using Status = Result<std::optional<struct stat>>;
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Status::Success(std::nullopt) : Status::Failure(std::strerror(errno));
  }
  return Status::Success(status);
}

FolderFileRead ReadRegularFileIn(int folder, const std::string& name, std::size_t maxBytes) {
  FolderFileRead read;
  const auto fail = [&read](FolderFileRead::Outcome outcome, std::string reason) {
    read.outcome = outcome;
    read.reason = std::move(reason);
    read.contents.clear();
    return read;
  };
  const Result<std::optional<struct stat>> before = StatusIn(folder, name);
  if (!before) {
    return fail(FolderFileRead::Outcome::kFailed, before.error);
  }
  if (!*before.value) {
    return fail(FolderFileRead::Outcome::kMissing, {});
  }
  if (!S_ISREG((*before.value)->st_mode)) {
    return fail(FolderFileRead::Outcome::kNotRegular,
                "it is " + FileKindName((*before.value)->st_mode));
  }
  // O_NOFOLLOW and O_NONBLOCK in case the name was swapped for a link or a
  // FIFO since it was looked at; the descriptor's own status decides.
  const FileDescriptor file(
      ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.IsOpen()) {
    if (errno == ELOOP) {
      return fail(FolderFileRead::Outcome::kNotRegular, "it is a symbolic link");
    }
    return fail(
        errno == ENOENT ? FolderFileRead::Outcome::kMissing : FolderFileRead::Outcome::kFailed,
        errno == ENOENT ? std::string() : std::string(std::strerror(errno)));
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) {
    return fail(FolderFileRead::Outcome::kFailed, std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    return fail(FolderFileRead::Outcome::kNotRegular, "it is " + FileKindName(status.st_mode));
  }
  if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
    return fail(FolderFileRead::Outcome::kFailed,
                "it is larger than " + std::to_string(maxBytes >> 20) + " MiB");
  }
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail(FolderFileRead::Outcome::kFailed, std::strerror(errno));
    }
    if (count == 0) {
      break;
    }
    read.contents.append(buffer, static_cast<std::size_t>(count));
    if (read.contents.size() > maxBytes) {  // it grew while being read
      return fail(FolderFileRead::Outcome::kFailed,
                  "it is larger than " + std::to_string(maxBytes >> 20) + " MiB");
    }
  }
  read.outcome = FolderFileRead::Outcome::kRead;
  return read;
}

}  // namespace tessaly::cut
