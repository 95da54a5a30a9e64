// SPDX-License-Identifier: MIT
// What tessaly-cut itself wrote beside recordings, so that --sidecar
// replaces its own earlier results but no file of anyone else's (an edit
// list made by hand or by another program, or one of ours edited since, or
// one written for another recording of the same name).
//
// Each folder that holds sidecars has a small hidden file,
// ".tessaly-cut-sidecars" (its format in ledger_format.h), with one entry per
// sidecar written there: a 64-bit FNV-1a digest of its contents, its size,
// its name and the recording it was written for. A file may be replaced when
// it does not exist, or when its contents still match what the ledger
// recorded for it and it belongs to the same recording. The digest guards
// against accidents, not against someone who can write the folder anyway;
// such a person can still not make a run write through a link or block on a
// FIFO: the ledger and the sidecars are only ever opened as regular files,
// in the folder, without following links.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/output/file_descriptor.h"
#include "tools/output/folder_lock.h"
#include "tools/output/ledger_format.h"
#include "tools/result/result.h"

namespace tessaly::cut {

inline constexpr const char* kSidecarLedgerName = ".tessaly-cut-sidecars";

std::uint64_t ContentDigest(std::string_view contents);

// One sidecar as it is written: its path and its contents.
using SidecarFile = std::pair<std::filesystem::path, std::string>;

class SidecarLedger {
 public:
  // The ledger of `folder` (the current folder when empty) as it is now,
  // for checking sidecars against.
  static SidecarLedger Read(const std::filesystem::path& folder);

  // The same, read under the folder's lock, which is held until the object
  // is gone: for checking sidecars, writing them and recording them as one
  // step that no other run of tessaly-cut comes between.
  static SidecarLedger ReadLocked(const std::filesystem::path& folder);

  // Succeeds when `sidecar`, a file of this folder, may be written for the
  // recording whose file name is `recording`: it does not exist, or
  // tessaly-cut wrote exactly what is in it now for that recording. With
  // `force` any regular file or symbolic link may be replaced. Otherwise
  // fails, naming the file and saying why.
  Outcome MayReplace(const std::filesystem::path& sidecar, const std::string& recording,
                     bool force) const;

  // True when `sidecar` is what tessaly-cut wrote for `recording` from
  // `stamp`: a regular file unchanged since, its entry carrying that stamp.
  bool IsCurrent(const std::filesystem::path& sidecar, const std::string& recording,
                 const RecordingStamp& stamp) const;

  // Notes in the ledger that `sidecars` were written for `recording` from
  // `stamp` (none when not known), and writes it. Fails, naming the ledger
  // and saying why it was not updated, when it could not be read, locked or
  // written.
  Outcome Record(const std::vector<SidecarFile>& sidecars, const std::string& recording,
                 const std::optional<RecordingStamp>& stamp = std::nullopt);

  // Names the ledger and says why it could not be read; empty when it was,
  // or there is none.
  std::string Problem() const;

 private:
  SidecarLedger(std::filesystem::path folder, bool lock);

  std::string LedgerName() const;

  std::filesystem::path folder_;
  FileDescriptor folderDescriptor_;
  std::optional<FolderLock> lock_;
  std::string lockProblem_;  // why it was asked for and not taken
  LedgerEntries entries_;
  std::string problem_;  // why the ledger could not be read
};

}  // namespace tessaly::cut
