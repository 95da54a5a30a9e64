// SPDX-License-Identifier: MIT
// How a name from the command line reaches FFmpeg.
//
// FFmpeg takes names as URLs: "pipe:0" would read standard input, and
// "concat:a|b", "subfile,,start,...:" or "http://..." other things than the
// file named. Every name is opened as a local file ("file:" and a protocol
// whitelist of "file" alone, which also binds whatever the demuxer opens);
// "-" alone is standard input.
//
// A RIFF WAV file is read front to back without seeking and only as far as
// its data chunk goes: its demuxer would otherwise walk whatever follows the
// data chunk eight bytes at a time looking for more chunks, which on
// gigabytes of zeros takes hours. A WAV file larger than a RIFF size field
// can describe (4 GiB) is read to its end instead of to the length its
// header claims.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/decode/piece_reader.h"
#include "tools/decode/vdr_recording.h"

namespace tessaly::cut {

// How long opening a file (reading its headers and finding its streams) may
// take before it is given up on. Standard input and FIFOs wait for their
// writer instead, as long as it takes.
inline constexpr std::chrono::seconds kOpenTimeLimit{60};

struct InputSource {
  std::string url;                   // handed to avformat_open_input
  std::string protocolWhitelist;     // "file" or "pipe"
  std::string localPath;             // the file's name; empty for standard input
  bool wavFrontToBack = false;       // a RIFF WAV file: opened without seeking
  bool wavToEnd = false;             // and larger than its header can describe
  unsigned long long fileBytes = 0;  // of a regular file
  // Zero: no limit.
  std::chrono::milliseconds openTimeLimit{0};
  // A VDR recording (its folder or any of its pieces named): all its pieces
  // are read back to back, from localPath, the first, on.
  std::optional<VdrRecording> vdr;
  // Read through a PieceReader: several pieces, or a file followed as it
  // grows (--follow).
  PieceFollowing following;

  // The pieces to read in order: the VDR recording's, else the one file.
  std::vector<std::string> Pieces() const;
  bool ReadInPieces() const { return following.follow || (vdr && vdr->pieces.size() > 1); }
};

InputSource LocalInputSource(const std::string& name);

// The bytes of the recording's pieces now (a VDR recording's next piece
// included, once it appears), to tell whether it grew while it was read.
unsigned long long RecordingBytesNow(const InputSource& source);

// The most bytes a RIFF file can describe: its size field counts the bytes
// after the first eight in 32 bits.
inline constexpr unsigned long long kLargestRiffFile = 0xFFFFFFFFull + 8;

}  // namespace tessaly::cut
