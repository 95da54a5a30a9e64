// SPDX-License-Identifier: MIT
// The audio of a recording as interleaved 16-bit stereo at 44100 or 48000
// Hz, whoever reads it: a WAV file of that format straight from the file
// (wav_direct_reader.h), anything else through FFmpeg's libraries
// (ffmpeg_audio_decoder.h).
//
// 16-bit stereo PCM at 44100 or 48000 Hz passes bit-exact. Mono is copied to
// both channels; other layouts are downmixed to stereo and other rates are
// resampled to 48000 Hz with libswresample (no dither). Packets that do not
// decode are skipped and counted, as media players do.
#pragma once

#include <cstdint>
#include <functional>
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
  // Stretches of the audio read that fill holes (hole_fill.h), in stereo
  // frames from the first read.
  struct FilledStretch {
    std::int64_t position = 0;
    std::int64_t frames = 0;
  };

  // Opens the file named `name` on the command line as a local file, "-"
  // being standard input (see InputSource); on failure says why, e.g. "no
  // audio stream". `audioStream` selects a stream by its index in the file.
  // With `decodeThreads` above 1, a local file whose decoder gives the same
  // audio when decoded in pieces (MP2, AC-3, AAC-LC without noise
  // substitution, without resampling) is decoded in chunks on that many
  // threads; the audio delivered is the same either way. These two need
  // FFmpeg's libraries linked in (see OpenAudio for a caller that loads them
  // only when an input needs them).
  static Result<std::unique_ptr<AudioDecoder>> Open(const std::string& name,
                                                    std::optional<int> audioStream,
                                                    int decodeThreads = 1);
  static Result<std::unique_ptr<AudioDecoder>> Open(const InputSource& source,
                                                    std::optional<int> audioStream,
                                                    int decodeThreads = 1);

  virtual ~AudioDecoder() = default;

  virtual const AudioStreamInfo& Info() const = 0;
  // Where the samples read so far lie on the file's presentation timeline;
  // complete once Read has returned 0.
  virtual const PresentationTimeline& Timeline() const = 0;
  virtual const std::vector<FilledStretch>& Filled() const = 0;

  // Fills `interleaved` with up to interleaved.size() / 2 stereo frames and
  // returns how many it wrote; 0 only at the end of the stream.
  virtual std::size_t Read(std::span<std::int16_t> interleaved) = 0;

  // The samples go from the file into the caller's buffer with nothing in
  // between (a WAV file of the filter's format): reading costs no more than
  // a copy, so there is nothing to gain from reading ahead on another thread.
  virtual bool ReadsStraightFromFile() const = 0;
  // The stream is decoded in chunks on threads of the decoder's own, ahead
  // of Read, which only copies audio already decoded.
  virtual bool DecodesOnThreadsOfItsOwn() const = 0;

  virtual std::int64_t FramesDelivered() const = 0;
  // Packets or frames that failed to decode and were skipped.
  virtual std::int64_t DecodeErrors() const = 0;
  // Set when reading stopped early on an input error; the audio up to there
  // was delivered.
  virtual const std::string& ReadError() const = 0;
};

// Opens an input through FFmpeg's libraries, with the arguments of
// AudioDecoder::Open.
using FfmpegDecoderOpening = std::function<Result<std::unique_ptr<AudioDecoder>>(
    const InputSource& source, std::optional<int> audioStream, int decodeThreads)>;

// A WAV file the direct reader takes (and no other stream asked for) is read
// straight from the file without FFmpeg; every other input is opened with
// `throughFfmpeg`.
Result<std::unique_ptr<AudioDecoder>> OpenAudio(const InputSource& source,
                                                std::optional<int> audioStream, int decodeThreads,
                                                const FfmpegDecoderOpening& throughFfmpeg);

}  // namespace tessaly::cut
