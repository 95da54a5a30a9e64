// SPDX-License-Identifier: MIT
#include "tests/windows_host/wav_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace tessaly::windows_host {
namespace {

std::uint32_t Read32(const std::uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::uint16_t Read16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::optional<WavFile> ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  WavFile wav;
  bool haveFormat = false;
  std::size_t position = 12;
  while (position + 8 <= file.size()) {
    const std::uint8_t* chunk = file.data() + position;
    const std::size_t size = Read32(chunk + 4);
    const std::size_t body = position + 8;
    const std::size_t available = std::min(size, file.size() - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
      if (Read16(chunk + 8) != 1) return std::nullopt;  // PCM only
      wav.channels = Read16(chunk + 10);
      wav.sampleRate = Read32(chunk + 12);
      wav.bitsPerSample = Read16(chunk + 22);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return std::nullopt;
      wav.data.assign(file.begin() + static_cast<std::ptrdiff_t>(body),
                      file.begin() + static_cast<std::ptrdiff_t>(body + available));
      return wav;
    }
    position = body + size + (size & 1);
  }
  return std::nullopt;
}

bool WriteWav(const std::string& path, const WavFile& wav) {
  const auto blockAlign = static_cast<std::uint16_t>(wav.channels * ((wav.bitsPerSample + 7) / 8));
  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(out, static_cast<std::uint32_t>(36 + wav.data.size()));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, wav.channels);
  Put32(out, wav.sampleRate);
  Put32(out, wav.sampleRate * blockAlign);
  Put16(out, blockAlign);
  Put16(out, wav.bitsPerSample);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, static_cast<std::uint32_t>(wav.data.size()));
  out.insert(out.end(), wav.data.begin(), wav.data.end());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

}  // namespace tessaly::windows_host
