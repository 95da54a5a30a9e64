// SPDX-License-Identifier: MIT
#include "tools/make-demo-recording/wav_writer.h"

#include <array>
#include <limits>

namespace tessaly::tools {
namespace {

void PutLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.put(static_cast<char>((value >> (8 * i)) & 0xFFu));
  }
}

}  // namespace

WavWriter::WavWriter(const std::string& path, std::uint32_t sampleRate, std::uint16_t channels)
    : file_(path, std::ios::binary | std::ios::trunc),
      sampleRate_(sampleRate),
      channels_(channels) {
  if (file_.is_open()) {
    WriteHeader(0);
  }
}

WavWriter::~WavWriter() {
  if (!finished_ && file_.is_open()) {
    Finish();
  }
}

void WavWriter::WriteHeader(std::uint32_t dataBytes) {
  const std::uint32_t blockAlign = channels_ * 2u;
  file_.write("RIFF", 4);
  PutLittleEndian(file_, 36u + dataBytes, 4);
  file_.write("WAVEfmt ", 8);
  PutLittleEndian(file_, 16, 4);
  PutLittleEndian(file_, 1, 2);  // integer PCM
  PutLittleEndian(file_, channels_, 2);
  PutLittleEndian(file_, sampleRate_, 4);
  PutLittleEndian(file_, sampleRate_ * blockAlign, 4);
  PutLittleEndian(file_, blockAlign, 2);
  PutLittleEndian(file_, 16, 2);
  file_.write("data", 4);
  PutLittleEndian(file_, dataBytes, 4);
}

void WavWriter::Write(std::span<const std::int16_t> samples) {
  // Little-endian on disk whatever the host order is.
  std::array<char, 8192> bytes{};
  std::size_t used = 0;
  for (const std::int16_t sample : samples) {
    const auto bits = static_cast<std::uint16_t>(sample);
    bytes[used++] = static_cast<char>(bits & 0xFFu);
    bytes[used++] = static_cast<char>(bits >> 8);
    if (used == bytes.size()) {
      file_.write(bytes.data(), static_cast<std::streamsize>(used));
      used = 0;
    }
  }
  file_.write(bytes.data(), static_cast<std::streamsize>(used));
  dataBytes_ += samples.size() * 2u;
}

bool WavWriter::Finish() {
  finished_ = true;
  // A RIFF size field holds 32 bits; longer files keep the largest value, which
  // readers treat as "up to the end of the file".
  const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::uint32_t>::max() - 36u);
  const auto dataBytes = static_cast<std::uint32_t>(dataBytes_ < limit ? dataBytes_ : limit);
  file_.seekp(0);
  WriteHeader(dataBytes);
  file_.close();
  return !file_.fail();
}

}  // namespace tessaly::tools
