// SPDX-License-Identifier: MIT
// A lock that runs of tessaly-cut take on a folder's ledger lock file while
// they read, change and write the ledger, so that runs side by side in one
// folder do not lose each other's entries. The lock file is opened in the
// folder without following a link and only as a regular file; it stays in
// the folder (removing it would let two runs lock two different files).
#pragma once

#include <chrono>
#include <string>

#include "tools/output/file_descriptor.h"
#include "tools/result/result.h"

namespace tessaly::cut {

inline constexpr const char* kSidecarLockName = ".tessaly-cut-sidecars.lock";

class FolderLock {
 public:
  // How long a run waits for the others: they hold the lock for a moment,
  // so a lock held longer is someone's doing, and a run must not hang on it.
  static constexpr std::chrono::seconds kLongestWait{15};

  // Takes the lock of the folder open as `folder`; it is held until the
  // object is gone.
  static Result<FolderLock> Take(int folder);

 private:
  explicit FolderLock(FileDescriptor file) : file_(std::move(file)) {}

  FileDescriptor file_;  // closing it releases the lock
};

}  // namespace tessaly::cut
