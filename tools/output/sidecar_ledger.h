// What tessaly-cut itself wrote beside recordings, so that --sidecar
// replaces its own earlier results but no file of anyone else's (an edit
// list made by hand or by another program, or one of ours edited since).
//
// Each folder that holds sidecars has a small hidden file,
// ".tessaly-cut-sidecars", with one line per sidecar written there: a 64-bit
// FNV-1a digest of its contents, its size and its name. A file may be
// replaced when it does not exist, or when its contents still match what the
// ledger recorded for it. The digest guards against accidents, not against
// someone who can write the folder anyway.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly::cut {

inline constexpr const char* kSidecarLedgerName = ".tessaly-cut-sidecars";

std::uint64_t ContentDigest(std::string_view contents);

class SidecarLedger {
 public:
  // True when `path` may be written: it does not exist, or tessaly-cut
  // wrote exactly what is in it now. Otherwise false, with `error` saying
  // why.
  static bool MayReplace(const std::filesystem::path& path, std::string& error);

  // Notes in the ledger of `path`'s folder that `contents` was written to
  // it. A ledger that cannot be written only costs a --force next time, so
  // failures are reported but do not undo the sidecar.
  static bool Record(const std::filesystem::path& path, std::string_view contents,
                     std::string& error);
};

}  // namespace tessaly::cut
