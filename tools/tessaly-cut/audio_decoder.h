// The FFmpeg front end: opens a recording, picks its audio stream and
// delivers it as interleaved 16-bit stereo at 44100 or 48000 Hz.
//
// 16-bit stereo PCM at 44100 or 48000 Hz passes bit-exact. Mono is copied to
// both channels; other layouts are downmixed to stereo and other rates are
// resampled to 48000 Hz with libswresample (no dither). Packets that do not
// decode are skipped and counted, as media players do.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tessaly::cut {

struct AudioStreamInfo {
  int streamIndex = -1;
  std::string codecName;
  int inputRate = 0;
  int inputChannels = 0;
  std::string inputLayout;        // as FFmpeg names it, e.g. "stereo", "5.1(side)"
  std::string inputSampleFormat;  // e.g. "s16", "fltp"
  std::uint32_t deliveredRate = 0;
  bool resampled = false;  // rate changed to 48000 Hz
  bool downmixed = false;  // more than two channels mixed down to stereo
  bool monoDuplicated = false;
  bool sampleFormatConverted = false;
  double durationSeconds = 0.0;  // container's estimate; 0 when unknown
};

// What is done to the audio on its way to the filter, for -v; for example
// "16-bit stereo PCM at 48000 Hz, passed through bit-exact".
std::string DescribeConversion(const AudioStreamInfo& info);

// The one-line notice when the audio is resampled or its layout changed;
// empty when neither happens.
std::string ConversionNotice(const AudioStreamInfo& info);

class AudioDecoder {
 public:
  // Opens `path`; on failure returns null and sets `error` to the reason, e.g.
  // "no audio stream". `audioStream` selects a stream by its index in the file.
  static std::unique_ptr<AudioDecoder> Open(const std::string& path, std::optional<int> audioStream,
                                            std::string& error);

  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  const AudioStreamInfo& Info() const;

  // Fills `interleaved` with up to interleaved.size() / 2 stereo frames and
  // returns how many it wrote; 0 only at the end of the stream.
  std::size_t Read(std::span<std::int16_t> interleaved);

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
