// SPDX-License-Identifier: MIT
// The text of a folder's sidecar ledger.
//
//   tessaly-cut sidecar ledger 3
//   DIGEST SIZE SIDECAR RECORDING STAMP
//
// one line per sidecar: the FNV-1a digest of its contents (16 hex digits),
// its size in bytes, its file name, the file name of the recording it
// was written for and what it was made from (recording_stamp.h:
// SIZE:NANOSECONDS:OPTIONS-DIGEST, or "-" when not known). A name may hold any byte: every byte
// outside the printable ASCII letters and signs, and every space and backslash, is written as \xHH,
// so a name can neither split a line nor run into the next field. A recording of "-" means one that
// is not known (an entry carried over from the first ledger format); the recording named "-" is
// \x2d.
//
// The second format had no STAMP; the first had no version line, and lines
// "DIGEST SIZE NAME" with the name as it is: both are still read, their
// entries without a stamp.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "tools/output/recording_stamp.h"

namespace tessaly::cut {

inline constexpr const char* kLedgerVersionLine = "tessaly-cut sidecar ledger 3";

struct LedgerEntry {
  std::uint64_t digest = 0;
  std::uint64_t size = 0;
  std::optional<std::string> recording;  // none for an entry of the first format
  std::optional<RecordingStamp> stamp;   // none before the third format

  friend bool operator==(const LedgerEntry&, const LedgerEntry&) = default;
};

// Sidecar name -> entry.
using LedgerEntries = std::map<std::string, LedgerEntry>;

std::string EscapeLedgerName(const std::string& name);
// The name back, or nothing when `field` is not an escaped name.
std::optional<std::string> UnescapeLedgerName(const std::string& field);

// The entries of `text`; lines that do not parse are left out. Nothing when
// the text is a ledger of a later format, which this program cannot read.
std::optional<LedgerEntries> ParseLedger(const std::string& text);

std::string FormatLedger(const LedgerEntries& entries);

}  // namespace tessaly::cut
