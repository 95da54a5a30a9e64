// SPDX-License-Identifier: MIT
// Writes 16-bit PCM WAV files incrementally: the header is patched with the
// final sizes when the writer is finished.
#pragma once

#include <cstdint>
#include <fstream>
#include <span>
#include <string>

namespace tessaly::tools {

class WavWriter {
 public:
  // Opens `path` for writing; check IsOpen() before use.
  WavWriter(const std::string& path, std::uint32_t sampleRate, std::uint16_t channels);
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  bool IsOpen() const { return file_.is_open(); }

  // Interleaved samples; the count must be a multiple of the channel count.
  void Write(std::span<const std::int16_t> samples);

  // Patches the header; returns false when any write failed.
  bool Finish();

 private:
  void WriteHeader(std::uint32_t dataBytes);

  std::ofstream file_;
  std::uint32_t sampleRate_;
  std::uint16_t channels_;
  std::uint64_t dataBytes_ = 0;
  bool finished_ = false;
};

}  // namespace tessaly::tools
