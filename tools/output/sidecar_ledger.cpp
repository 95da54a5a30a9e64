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
// For a file some other program or person made.
constexpr const char* kTakeOver =
    " (to let tessaly-cut take it over, move it aside or run once with --force)";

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
  Result<FileDescriptor> opened = OpenFolder(folder_);
  if (!opened) {
    problem_ = "its folder cannot be opened: " + opened.error;
    return;
  }
  folderDescriptor_ = std::move(*opened.value);
  if (lock) {
    // Taken before reading, so that what is read is what gets changed.
    if (Result<FolderLock> taken = FolderLock::Take(folderDescriptor_.Get())) {
      lock_ = std::move(*taken.value);
    } else {
      lockProblem_ = taken.error;
    }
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

Outcome SidecarLedger::MayReplace(const std::filesystem::path& sidecar,
                                  const std::string& recording, bool force) const {
  const std::string name = sidecar.filename().string();
  if (!folderDescriptor_.IsOpen()) {
    return Outcome::Failure(sidecar.string() + " cannot be looked at: " + problem_);
  }
  const Result<std::optional<struct stat>> looked = StatusIn(folderDescriptor_.Get(), name);
  if (!looked) {
    return Outcome::Failure(sidecar.string() + " cannot be looked at: " + looked.error);
  }
  if (!*looked.value) {
    return Succeeded();  // a new file
  }
  const struct stat& status = **looked.value;
  if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
    return Outcome::Failure(sidecar.string() + " is " + FileKindName(status.st_mode) +
                            ", not a regular file: tessaly-cut does not replace it");
  }
  if (force) {
    return Succeeded();
  }
  if (S_ISLNK(status.st_mode)) {
    return Outcome::Failure(sidecar.string() + " exists and was not written by tessaly-cut" +
                            kTakeOver);
  }
  if (!problem_.empty()) {
    return Outcome::Failure(sidecar.string() + " exists, and the sidecar ledger " + LedgerName() +
                            " that would say whether tessaly-cut wrote it could not be read (" +
                            problem_ + ")" + kForceReplaces);
  }
  const auto entry = entries_.find(name);
  if (entry == entries_.end()) {
    return Outcome::Failure(sidecar.string() + " exists and was not written by tessaly-cut" +
                            kTakeOver);
  }
  const FolderFileRead read = ReadRegularFileIn(folderDescriptor_.Get(), name, kMaxReadBytes);
  if (read.outcome == FolderFileRead::Outcome::kFailed ||
      read.outcome == FolderFileRead::Outcome::kNotRegular) {
    return Outcome::Failure(sidecar.string() +
                            " cannot be read to tell whether tessaly-cut wrote it: " + read.reason +
                            kForceReplaces);
  }
  if (read.outcome == FolderFileRead::Outcome::kMissing) {
    return Succeeded();  // gone meanwhile
  }
  if (read.contents.size() != entry->second.size ||
      ContentDigest(read.contents) != entry->second.digest) {
    return Outcome::Failure(sidecar.string() + " was changed since tessaly-cut wrote it" +
                            kForceReplaces);
  }
  // Entries of the first ledger format do not say; they belong to any.
  if (entry->second.recording && *entry->second.recording != recording) {
    return Outcome::Failure(sidecar.string() + " was written by tessaly-cut for the recording " +
                            *entry->second.recording + ", not for " + recording + kForceReplaces);
  }
  return Succeeded();
}

bool SidecarLedger::IsCurrent(const std::filesystem::path& sidecar, const std::string& recording,
                              const RecordingStamp& stamp) const {
  const auto entry = entries_.find(sidecar.filename().string());
  if (!folderDescriptor_.IsOpen() || !problem_.empty() || entry == entries_.end() ||
      entry->second.recording != recording || entry->second.stamp != stamp) {
    return false;
  }
  const FolderFileRead read =
      ReadRegularFileIn(folderDescriptor_.Get(), entry->first, kMaxReadBytes);
  return read.outcome == FolderFileRead::Outcome::kRead &&
         read.contents.size() == entry->second.size &&
         ContentDigest(read.contents) == entry->second.digest;
}

Outcome SidecarLedger::Record(const std::vector<SidecarFile>& sidecars,
                              const std::string& recording,
                              const std::optional<RecordingStamp>& stamp) {
  const std::string notUpdated = "the sidecar ledger " + LedgerName() + " was not updated: ";
  if (!problem_.empty()) {
    return Outcome::Failure(notUpdated + "it could not be read: " + problem_);
  }
  if (!lock_) {
    return Outcome::Failure(
        notUpdated + (lockProblem_.empty() ? std::string("it was not locked") : lockProblem_));
  }
  LedgerEntries entries = entries_;
  for (const auto& [path, contents] : sidecars) {
    entries[path.filename().string()] = {ContentDigest(contents), contents.size(), recording,
                                         stamp};
  }
  // Entries of sidecars that are gone are dropped.
  std::erase_if(entries, [this](const auto& entry) {
    const Result<std::optional<struct stat>> looked =
        StatusIn(folderDescriptor_.Get(), entry.first);
    return looked && !*looked.value;
  });
  OutputFiles output;
  output.AddRegularOnly(LedgerName(), FormatLedger(entries));
  if (const Outcome written = output.Commit(); !written) {
    return Outcome::Failure(notUpdated + written.error);
  }
  entries_ = std::move(entries);
  return Succeeded();
}

}  // namespace tessaly::cut
