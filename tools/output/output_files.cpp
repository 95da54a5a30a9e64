// SPDX-License-Identifier: MIT
#include "tools/output/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "tools/output/folder_file.h"

namespace tessaly::cut {
namespace {

// Symbolic links followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinkHops = 40;
// Room left in a file name for the temporary file's suffix.
constexpr std::size_t kMaxTemporaryStem = 200;

std::string ErrorText(int code) {
  return std::strerror(code);
}

// Where a name leads once every symbolic link is followed; `exists` tells
// whether something is there (a dangling link leads to a name to create).
struct Destination {
  std::filesystem::path path;
  bool exists = false;
  struct stat status {};
  bool writeInPlace = false;
  int descriptor = -1;  // an open descriptor of this process the name stands for
};

// "/proc/self/fd/N" or "/dev/fd/N" stand for this process's descriptor N:
// the file as it is already open (appending, at its offset), as a shell's
// redirection opened it.
int DescriptorNamed(const std::string& path) {
  for (const std::string_view prefix : {"/proc/self/fd/", "/dev/fd/"}) {
    if (path.starts_with(prefix) && path.size() > prefix.size() &&
        path.find_first_not_of("0123456789", prefix.size()) == std::string::npos &&
        path.size() - prefix.size() < 6) {
      return std::stoi(path.substr(prefix.size()));
    }
  }
  return -1;
}

// The descriptor a name leads to through its links (/dev/stdout ->
// /proc/self/fd/1), or -1.
int DescriptorBehind(const std::string& name) {
  std::filesystem::path path = name;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    if (const int descriptor = DescriptorNamed(path.string()); descriptor >= 0) {
      return descriptor;
    }
    std::error_code code;
    if (!std::filesystem::is_symlink(path, code)) {
      return -1;
    }
    const std::filesystem::path target = std::filesystem::read_symlink(path, code);
    if (code) {
      return -1;
    }
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return -1;
}

// The name a dangling link (or a plain new name) leads to, following the
// links one by one as creating a file through them would.
bool ResolveNewName(const std::string& name, Destination& destination, int& failure) {
  std::filesystem::path path = name;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) {
        failure = errno;
        return false;
      }
      destination = {path, false, {}};
      return true;
    }
    if (!S_ISLNK(status.st_mode)) {
      failure = ENOENT;  // it vanished while being looked at
      return false;
    }
    std::error_code code;
    const std::filesystem::path target = std::filesystem::read_symlink(path, code);
    if (code) {
      failure = code.value();
      return false;
    }
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  failure = ELOOP;
  return false;
}

bool Resolve(const std::string& name, Destination& destination, int& failure) {
  struct stat status {};
  if (const int descriptor = DescriptorBehind(name); descriptor >= 0) {
    if (::fstat(descriptor, &status) != 0) {
      failure = errno;
      return false;
    }
    destination = {name, true, status, true, descriptor};
    return true;
  }
  if (::stat(name.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      failure = errno;
      return false;
    }
    return ResolveNewName(name, destination, failure);
  }
  destination = {name, true, status};
  if (S_ISREG(status.st_mode)) {
    // The real file, through every link, to put the new one beside it.
    // (Opened through a magic link such as /dev/stdout, a regular file may
    // have no name left: then it is written in place.)
    if (char* real = ::realpath(name.c_str(), nullptr); real != nullptr) {
      destination.path = real;
      std::free(real);
    } else {
      destination.writeInPlace = true;
    }
  }
  return true;
}

// A name whose file is replaced, never written through: a symbolic link is
// replaced by the new file, a regular file keeps its mode and owner, and
// anything else is refused with `refusal` saying what it is.
bool ResolveRegularOnly(const std::string& name, Destination& destination, int& failure,
                        std::string& refusal) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      failure = errno;
      return false;
    }
    destination = {name, false, {}};
    return true;
  }
  if (S_ISLNK(status.st_mode)) {
    destination = {name, false, {}};
    return true;
  }
  if (!S_ISREG(status.st_mode)) {
    refusal = "it is " + FileKindName(status.st_mode) + ", not a regular file";
    return false;
  }
  destination = {name, true, status};
  return true;
}

bool WriteAll(int descriptor, const std::string& contents, int& failure) {
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t count = ::write(descriptor, contents.data() + written, contents.size() - written);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      failure = errno;
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  return true;
}

// A regular file written under a temporary name, waiting to be renamed.
struct Staged {
  std::string name;
  std::filesystem::path target;
  std::string temporary;
};

void RemoveStaged(const std::vector<Staged>& staged) {
  for (const Staged& file : staged) {
    ::unlink(file.temporary.c_str());
  }
}

bool Stage(const std::string& name, const Destination& destination, const std::string& contents,
           std::optional<Staged>& staged, int& failure) {
  const std::filesystem::path directory = destination.path.parent_path();
  std::string stem = destination.path.filename().string().substr(0, kMaxTemporaryStem);
  std::string temporary =
      ((directory.empty() ? std::filesystem::path(".") : directory) / (stem + ".part-XXXXXX"))
          .string();
  // mkstemp creates the file with O_CREAT | O_EXCL under a name of its own,
  // so no file or link anyone placed beforehand is opened.
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    failure = errno;
    return false;
  }
  bool ok = WriteAll(descriptor, contents, failure);
  if (ok) {
    const mode_t mode = destination.exists ? destination.status.st_mode & 07777 : NewFileMode();
    if (::fchmod(descriptor, mode) != 0) {
      failure = errno;
      ok = false;
    }
  }
  if (ok && destination.exists) {
    // Keeps the owner when we may (as root); otherwise the file is ours.
    [[maybe_unused]] const int ignored =
        ::fchown(descriptor, destination.status.st_uid, destination.status.st_gid);
  }
  if (ok && ::fsync(descriptor) != 0) {
    failure = errno;
    ok = false;
  }
  if (::close(descriptor) != 0 && ok) {
    failure = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  staged = Staged{name, destination.path, std::move(temporary)};
  return true;
}

bool WriteDirectly(const Destination& destination, const std::string& contents, int& failure) {
  if (destination.descriptor >= 0) {
    return WriteAll(destination.descriptor, contents, failure);
  }
  const int flags = S_ISREG(destination.status.st_mode) ? O_TRUNC : 0;
  const int descriptor = ::open(destination.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
  if (descriptor < 0) {
    failure = errno;
    return false;
  }
  bool ok = WriteAll(descriptor, contents, failure);
  if (::close(descriptor) != 0 && ok) {
    failure = errno;
    ok = false;
  }
  return ok;
}

}  // namespace

void OutputFiles::Add(std::string name, std::string contents) {
  pending_.push_back({std::move(name), std::move(contents), false});
}

void OutputFiles::AddRegularOnly(std::string name, std::string contents) {
  pending_.push_back({std::move(name), std::move(contents), true});
}

Outcome OutputFiles::Commit() {
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  const auto fail = [](const std::string& name, int code) {
    return Outcome::Failure("cannot write " + name + ": " + ErrorText(code));
  };

  std::vector<Destination> destinations(pending.size());
  for (std::size_t i = 0; i < pending.size(); ++i) {
    int failure = 0;
    std::string refusal;
    const bool resolved =
        pending[i].regularOnly
            ? ResolveRegularOnly(pending[i].name, destinations[i], failure, refusal)
            : Resolve(pending[i].name, destinations[i], failure);
    if (!refusal.empty()) {
      return Outcome::Failure("cannot write " + pending[i].name + ": " + refusal);
    }
    if (!resolved) {
      return fail(pending[i].name, failure);
    }
    if (destinations[i].exists && S_ISDIR(destinations[i].status.st_mode)) {
      return fail(pending[i].name, EISDIR);
    }
  }
  const auto isRegular = [](const Destination& destination) {
    return !destination.exists ||
           (S_ISREG(destination.status.st_mode) && !destination.writeInPlace);
  };

  std::vector<Staged> staged;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (!isRegular(destinations[i])) {
      continue;
    }
    std::optional<Staged> file;
    int failure = 0;
    if (!Stage(pending[i].name, destinations[i], pending[i].contents, file, failure)) {
      RemoveStaged(staged);
      return fail(pending[i].name, failure);
    }
    staged.push_back(std::move(*file));
  }
  for (std::size_t i = 0; i < pending.size(); ++i) {
    int failure = 0;
    if (!isRegular(destinations[i]) &&
        !WriteDirectly(destinations[i], pending[i].contents, failure)) {
      RemoveStaged(staged);
      return fail(pending[i].name, failure);
    }
  }
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (::rename(staged[i].temporary.c_str(), staged[i].target.c_str()) != 0) {
      const int failure = errno;
      RemoveStaged(
          std::vector<Staged>(staged.begin() + static_cast<std::ptrdiff_t>(i), staged.end()));
      return fail(staged[i].name, failure);
    }
  }
  return Succeeded();
}

}  // namespace tessaly::cut
