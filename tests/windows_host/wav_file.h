// SPDX-License-Identifier: MIT
// The few WAV files the graph tests need: reading the PCM of a RIFF WAVE
// file (format and data chunks) and writing a short one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::windows_host {

struct WavFile {
  std::uint32_t sampleRate = 0;
  std::uint16_t channels = 0;
  std::uint16_t bitsPerSample = 0;
  std::vector<std::uint8_t> data;  // the data chunk's bytes
};

// Empty when the file is missing or not a PCM WAVE file.
std::optional<WavFile> ReadWav(const std::string& path);
// A PCM WAVE file of `wav`; false when it cannot be written.
bool WriteWav(const std::string& path, const WavFile& wav);

}  // namespace tessaly::windows_host
