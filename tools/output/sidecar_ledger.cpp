// SPDX-License-Identifier: MIT
#include "tools/output/sidecar_ledger.h"

#include <sys/stat.h>

#include "tools/output/folder_file.h"
#include "tools/output/output_files.h"

namespace tessaly::cut {
namespace {

// Ledgers and sidecars are small; anything larger is not ours.
constexpr std::size_t kMaxReadBytes = 16u << 20;

constexpr const char* kForceReplaces = " (--force replaces it)";

}  // namespace

std::uint64_t ContentDigest(std::string_view contents) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : contents) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

SidecarLedger SidecarLedger::Read(const std::filesystem::path& folder) {
  return SidecarLedger(folder, false);
}

SidecarLedger SidecarLedger::ReadLocked(const std::filesystem::path& folder) {
  return SidecarLedger(folder, true);
}

SidecarLedger::SidecarLedger(std::filesystem::path folder, bool lock) : folder_(std::move(folder)) {
  std::string reason;
  folderDescriptor_ = OpenFolder(folder_, reason);
  if (!folderDescriptor_.IsOpen()) {
    problem_ = "its folder cannot be opened: " + reason;
    return;
  }
  if (lock) {
    // Taken before reading, so that what is read is what gets changed.
    lock_ = FolderLock::Take(folderDescriptor_.Get(), lockProblem_);
  }
  const FolderFileRead read =
      ReadRegularFileIn(folderDescriptor_.Get(), kSidecarLedgerName, kMaxReadBytes);
  switch (read.outcome) {
    case FolderFileRead::Outcome::kMissing:
      return;
    case FolderFileRead::Outcome::kNotRegular:
      problem_ = read.reason + ", not a regular file";
      return;
    case FolderFileRead::Outcome::kFailed:
      problem_ = read.reason;
      return;
    case FolderFileRead::Outcome::kRead:
      break;
  }
  if (auto entries = ParseLedger(read.contents)) {
    entries_ = std::move(*entries);
  } else {
    problem_ = "it was written by a later version of tessaly-cut";
  }
}

std::string SidecarLedger::Problem() const {
  return problem_.empty() ? problem_
                          : "cannot read the sidecar ledger " + LedgerName() + ": " + problem_;
}

std::string SidecarLedger::LedgerName() const {
  return (folder_ / kSidecarLedgerName).string();
}

bool SidecarLedger::MayReplace(const std::filesystem::path& sidecar, const std::string& recording,
                               bool force, std::string& error) const {
  const std::string name = sidecar.filename().string();
  struct stat status {};
  std::string reason;
  if (!folderDescriptor_.IsOpen()) {
    error = sidecar.string() + " cannot be looked at: " + problem_;
    return false;
  }
  if (!StatusIn(folderDescriptor_.Get(), name, status, reason)) {
    if (reason.empty()) {
      return true;  // a new file
    }
    error = sidecar.string() + " cannot be looked at: " + reason;
    return false;
  }
  if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
    error = sidecar.string() + " is " + FileKindName(status.st_mode) +
            ", not a regular file: tessaly-cut does not replace it";
    return false;
  }
  if (force) {
    return true;
  }
  if (S_ISLNK(status.st_mode)) {
    error = sidecar.string() + " exists and was not written by tessaly-cut" + kForceReplaces;
    return false;
  }
  if (!problem_.empty()) {
    error = sidecar.string() + " exists, and the sidecar ledger " + LedgerName() +
            " that would say whether tessaly-cut wrote it could not be read (" + problem_ + ")" +
            kForceReplaces;
    return false;
  }
  const auto entry = entries_.find(name);
  if (entry == entries_.end()) {
    error = sidecar.string() + " exists and was not written by tessaly-cut" + kForceReplaces;
    return false;
  }
  const FolderFileRead read = ReadRegularFileIn(folderDescriptor_.Get(), name, kMaxReadBytes);
  if (read.outcome == FolderFileRead::Outcome::kFailed ||
      read.outcome == FolderFileRead::Outcome::kNotRegular) {
    error = sidecar.string() +
            " cannot be read to tell whether tessaly-cut wrote it: " + read.reason + kForceReplaces;
    return false;
  }
  if (read.outcome == FolderFileRead::Outcome::kMissing) {
    return true;  // gone meanwhile
  }
  if (read.contents.size() != entry->second.size ||
      ContentDigest(read.contents) != entry->second.digest) {
    error = sidecar.string() + " was changed since tessaly-cut wrote it" + kForceReplaces;
    return false;
  }
  // Entries of the first ledger format do not say; they belong to any.
  if (entry->second.recording && *entry->second.recording != recording) {
    error = sidecar.string() + " was written by tessaly-cut for the recording " +
            *entry->second.recording + ", not for " + recording + kForceReplaces;
    return false;
  }
  return true;
}

bool SidecarLedger::Record(const std::vector<SidecarFile>& sidecars, const std::string& recording,
                           std::string& error) {
  const std::string notUpdated = "the sidecar ledger " + LedgerName() + " was not updated: ";
  if (!problem_.empty()) {
    error = notUpdated + "it could not be read: " + problem_;
    return false;
  }
  if (!lock_ || !lock_->Held()) {
    error = notUpdated + (lockProblem_.empty() ? std::string("it was not locked") : lockProblem_);
    return false;
  }
  LedgerEntries entries = entries_;
  for (const auto& [path, contents] : sidecars) {
    entries[path.filename().string()] = {ContentDigest(contents), contents.size(), recording};
  }
  // Entries of sidecars that are gone are dropped.
  std::erase_if(entries, [this](const auto& entry) {
    struct stat status {};
    std::string reason;
    return !StatusIn(folderDescriptor_.Get(), entry.first, status, reason) && reason.empty();
  });
  OutputFiles output;
  output.AddRegularOnly(LedgerName(), FormatLedger(entries));
  if (std::string failure; !output.Commit(failure)) {
    error = notUpdated + failure;
    return false;
  }
  entries_ = std::move(entries);
  return true;
}

}  // namespace tessaly::cut
