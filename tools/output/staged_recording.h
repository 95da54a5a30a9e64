// SPDX-License-Identifier: MIT
// A recording too large to hold in memory, written by a muxer under a
// temporary name beside its destination and renamed into place only once
// it is whole: a failed or interrupted run leaves the destination as it was.
//
// The destination is only ever replaced: a symbolic link there is replaced
// by the new file, never written through, and anything that is not a
// regular file (a FIFO, a device, a directory) is refused.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "tools/result/result.h"

namespace tessaly::cut {

class StagedRecording {
 public:
  // Creates the temporary file. An existing destination is refused unless
  // `mayReplace`, saying so.
  static Result<StagedRecording> Begin(const std::filesystem::path& destination, bool mayReplace);

  StagedRecording(StagedRecording&& other) noexcept;
  StagedRecording& operator=(StagedRecording&& other) noexcept;
  StagedRecording(const StagedRecording&) = delete;
  StagedRecording& operator=(const StagedRecording&) = delete;
  // Removes the temporary file unless it was renamed into place.
  ~StagedRecording();

  // Where the muxer writes.
  const std::string& TemporaryPath() const { return temporary_; }

  // Flushes the written file to disk and renames it over the destination.
  Outcome Finish();

 private:
  StagedRecording(std::filesystem::path destination, std::string temporary, mode_t mode);

  std::filesystem::path destination_;
  std::string temporary_;  // empty once renamed or moved from
  mode_t mode_ = 0;
};

}  // namespace tessaly::cut
