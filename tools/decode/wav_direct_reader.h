// SPDX-License-Identifier: MIT
// Reads the samples of a WAV file that already holds what the filter takes
// (16-bit little-endian stereo PCM at 44100 or 48000 Hz) straight from the
// file into the caller's buffer: no demuxer, no packets, no decoder, no
// conversion, so no allocation or copy per block of audio, and none of
// FFmpeg's libraries.
//
// The header is read here, and only a plain one is taken: a RIFF file whose
// chunks before the samples are a PCM format chunk and chunks that hold no
// audio, whose samples lie within the file. Anything else (an extensible
// format chunk, a length the header leaves open, a file that does not end on
// a whole frame past 4 GiB) is left to FFmpeg's demuxer, so every file read
// here gives what the demuxer would have given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tools/decode/audio_decoder.h"

namespace tessaly::cut {

// Where the samples of a WAV file lie, from its header.
struct WavSamples {
  std::uint32_t rate = 0;
  std::int64_t offset = 0;  // of the first sample, in bytes from the start
  std::int64_t frames = 0;
};

// The samples of the WAV file `source` names when the direct reader takes
// it; fileBytes and wavToEnd as InputSource has them. Empty otherwise.
std::optional<WavSamples> DirectWavSamples(const std::string& path, unsigned long long fileBytes,
                                           bool toEndOfFile);

class WavDirectReader final : public AudioDecoder {
 public:
  // A reader when `source` is a local WAV file the reader takes; null
  // otherwise.
  static std::unique_ptr<WavDirectReader> TryOpen(const InputSource& source);

  const AudioStreamInfo& Info() const override { return info_; }
  const PresentationTimeline& Timeline() const override { return timeline_; }
  const std::vector<FilledStretch>& Filled() const override { return filled_; }
  // Fewer frames than asked for only at the end of the samples or of the
  // file.
  std::size_t Read(std::span<std::int16_t> interleaved) override;
  bool ReadsStraightFromFile() const override { return true; }
  bool DecodesOnThreadsOfItsOwn() const override { return false; }
  std::int64_t FramesDelivered() const override { return framesDelivered_; }
  std::int64_t DecodeErrors() const override { return 0; }
  // Set when the file could not be read to the end of its samples.
  const std::string& ReadError() const override { return readError_; }

 private:
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  WavDirectReader(std::unique_ptr<std::FILE, CloseFile> file, const WavSamples& samples,
                  AudioStreamInfo info);

  std::unique_ptr<std::FILE, CloseFile> file_;
  std::int64_t framesLeft_;
  std::int64_t framesDelivered_ = 0;
  AudioStreamInfo info_;
  PresentationTimeline timeline_;
  std::vector<FilledStretch> filled_;  // none: a WAV file has no holes
  std::string readError_;
};

}  // namespace tessaly::cut
