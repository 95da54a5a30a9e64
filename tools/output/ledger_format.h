// SPDX-License-Identifier: MIT
// The text of a folder's sidecar ledger.
//
//   tessaly-cut sidecar ledger 2
//   DIGEST SIZE SIDECAR RECORDING
//
// one line per sidecar: the FNV-1a digest of its contents (16 hex digits),
// its size in bytes, its file name and the file name of the recording it
// was written for. A name may hold any byte: every byte outside the
// printable ASCII letters and signs, and every space and backslash, is
// written as \xHH, so a name can neither split a line nor run into the next
// field. A recording of "-" means one that is not known (an entry carried
// over from the first ledger format); the recording named "-" is \x2d.
//
// The first format had no version line, and lines "DIGEST SIZE NAME" with
// the name as it is: it is still read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tessaly::cut {

inline constexpr const char* kLedgerVersionLine = "tessaly-cut sidecar ledger 2";

struct LedgerEntry {
  std::uint64_t digest = 0;
  std::uint64_t size = 0;
  std::optional<std::string> recording;  // none for an entry of the first format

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
