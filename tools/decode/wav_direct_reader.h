// SPDX-License-Identifier: MIT
// Reads the samples of a WAV file that already holds what the filter takes
// (16-bit little-endian stereo at 44100 or 48000 Hz) straight from the file
// into the caller's buffer: no packets, no decoder, no conversion, so no
// allocation or copy per block of audio.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tessaly::cut {

class WavDirectReader {
 public:
  // How far the samples go: as far as the header says, or (a file larger
  // than a RIFF header can describe, opened with the demuxer ignoring the
  // header's length) to the end of the file.
  enum class Extent { kAsDeclared, kToEndOfFile };

  // A reader for stream `streamIndex` of the opened `format` (read from
  // `path`) when it qualifies: a WAV file with one 16-bit little-endian
  // stereo stream at 44100 or 48000 Hz whose length is known, either from
  // the header or, to the end of the file, as whole frames. Reads the first
  // packet of `format` to find where the samples start. Null otherwise (then
  // `format` is where it was, or back at its first sample).
  static std::unique_ptr<WavDirectReader> TryOpen(const std::string& path, AVFormatContext& format,
                                                  int streamIndex, Extent extent);

  // Fills `interleaved` with up to interleaved.size() / 2 stereo frames and
  // returns how many; fewer only at the end of the samples or of the file.
  std::size_t Read(std::span<std::int16_t> interleaved);

  // Set when the file could not be read to the end of its samples.
  const std::string& ReadError() const { return readError_; }

 private:
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  WavDirectReader(std::unique_ptr<std::FILE, CloseFile> file, std::int64_t frames);

  std::unique_ptr<std::FILE, CloseFile> file_;
  std::int64_t framesLeft_;
  std::string readError_;
};

}  // namespace tessaly::cut
