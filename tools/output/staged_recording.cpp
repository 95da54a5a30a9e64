// SPDX-License-Identifier: MIT
#include "tools/output/staged_recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "tools/output/file_descriptor.h"
#include "tools/output/folder_file.h"

namespace tessaly::cut {
namespace {

// Room left in a file name for the temporary file's suffix.
constexpr std::size_t kMaxTemporaryStem = 200;

std::string Cannot(const std::filesystem::path& destination, const std::string& why) {
  return "cannot write " + destination.string() + ": " + why;
}

}  // namespace

Result<StagedRecording> StagedRecording::Begin(const std::filesystem::path& destination,
                                               bool mayReplace) {
  using Staged = Result<StagedRecording>;
  struct stat status {};
  mode_t mode = NewFileMode();
  if (::lstat(destination.c_str(), &status) == 0) {
    if (!S_ISLNK(status.st_mode) && !S_ISREG(status.st_mode)) {
      return Staged::Failure(
          Cannot(destination, "it is " + FileKindName(status.st_mode) + ", not a regular file"));
    }
    if (!mayReplace) {
      return Staged::Failure(Cannot(destination, "it exists (--force replaces it)"));
    }
    if (S_ISREG(status.st_mode)) {
      mode = status.st_mode & 07777;
    }
  } else if (errno != ENOENT) {
    return Staged::Failure(Cannot(destination, std::strerror(errno)));
  }
  const std::filesystem::path folder =
      destination.has_parent_path() ? destination.parent_path() : std::filesystem::path(".");
  std::string temporary =
      (folder / (destination.filename().string().substr(0, kMaxTemporaryStem) + ".part-XXXXXX"))
          .string();
  // mkstemp creates the file with O_CREAT | O_EXCL under a name of its own,
  // so no file or link anyone placed beforehand is opened.
  const FileDescriptor created(::mkstemp(temporary.data()));
  if (!created.IsOpen()) {
    return Staged::Failure(Cannot(destination, std::strerror(errno)));
  }
  return Staged::Success(StagedRecording(destination, std::move(temporary), mode));
}

StagedRecording::StagedRecording(std::filesystem::path destination, std::string temporary,
                                 mode_t mode)
    : destination_(std::move(destination)), temporary_(std::move(temporary)), mode_(mode) {}

StagedRecording::StagedRecording(StagedRecording&& other) noexcept
    : destination_(std::move(other.destination_)),
      temporary_(std::exchange(other.temporary_, {})),
      mode_(other.mode_) {}

StagedRecording& StagedRecording::operator=(StagedRecording&& other) noexcept {
  std::swap(destination_, other.destination_);
  std::swap(temporary_, other.temporary_);
  std::swap(mode_, other.mode_);
  return *this;
}

StagedRecording::~StagedRecording() {
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
}

Outcome StagedRecording::Finish() {
  const FileDescriptor written(::open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!written.IsOpen() || ::fchmod(written.Get(), mode_) != 0 || ::fsync(written.Get()) != 0) {
    return Outcome::Failure(Cannot(destination_, std::strerror(errno)));
  }
  if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    return Outcome::Failure(Cannot(destination_, std::strerror(errno)));
  }
  temporary_.clear();
  return Succeeded();
}

}  // namespace tessaly::cut
