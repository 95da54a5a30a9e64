// SPDX-License-Identifier: MIT
// The FFmpeg front end: opens a recording, picks its audio stream and
// delivers it as interleaved 16-bit stereo at 44100 or 48000 Hz.
//
// 16-bit stereo PCM at 44100 or 48000 Hz passes bit-exact. Mono is copied to
// both channels; other layouts are downmixed to stereo and other rates are
// resampled to 48000 Hz with libswresample (no dither). Packets that do not
// decode are skipped and counted, as media players do. A WAV of 16-bit
// stereo at those rates is read straight from the file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/decode/audio_stream_info.h"
#include "tools/decode/input_source.h"
#include "tools/decode/presentation_timeline.h"
#include "tools/result/result.h"

namespace tessaly::cut {

class AudioDecoder {
 public:
  // Opens the file named `name` on the command line as a local file, "-"
  // being standard input (see InputSource); on failure says why, e.g. "no
  // audio stream". `audioStream` selects a
  // stream by its index in the file. With `decodeThreads` above 1, a local
  // file whose decoder gives the same audio when decoded in pieces (MP2,
  // AC-3, AAC-LC without noise substitution, without resampling) is decoded in chunks on that many
  // threads; the audio delivered is the same either way.
  static Result<std::unique_ptr<AudioDecoder>> Open(const std::string& name,
                                                    std::optional<int> audioStream,
                                                    int decodeThreads = 1);
  static Result<std::unique_ptr<AudioDecoder>> Open(const InputSource& source,
                                                    std::optional<int> audioStream,
                                                    int decodeThreads = 1);

  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  const AudioStreamInfo& Info() const;
  // Where the samples read so far lie on the file's presentation timeline;
  // complete once Read has returned 0.
  const PresentationTimeline& Timeline() const;

  // Stretches of the audio read that fill holes (hole_fill.h), in stereo
  // frames from the first read.
  struct FilledStretch {
    std::int64_t position = 0;
    std::int64_t frames = 0;
  };
  const std::vector<FilledStretch>& Filled() const;

  // Fills `interleaved` with up to interleaved.size() / 2 stereo frames and
  // returns how many it wrote; 0 only at the end of the stream.
  std::size_t Read(std::span<std::int16_t> interleaved);

  // The samples go from the file into the caller's buffer with nothing in
  // between (a WAV file of the filter's format): reading costs no more than
  // a copy, so there is nothing to gain from reading ahead on another thread.
  bool ReadsStraightFromFile() const;
  // The stream is decoded in chunks on threads of the decoder's own, ahead
  // of Read, which only copies audio already decoded.
  bool DecodesOnThreadsOfItsOwn() const;

  std::int64_t FramesDelivered() const;
  // Packets or frames that failed to decode and were skipped.
  std::int64_t DecodeErrors() const;
  // Set when reading stopped early on an input error; the audio up to there
  // was delivered.
  const std::string& ReadError() const;

  class Impl;

 private:
  explicit AudioDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessaly::cut
