// SPDX-License-Identifier: MIT
// Turns decoded frames of any rate, sample format and layout into
// interleaved 16-bit stereo at the delivered rate, and holds it until it is
// read.
//
// 16-bit mono or stereo at the delivered rate is copied (stereo that is
// already interleaved is even read straight from the decoded frame); other
// mono and stereo goes through libswresample, without dither. Mono stays mono
// through the resampler and is then copied to both channels. More channels
// are folded to 16-bit stereo by StereoDownmix, keeping the programme's level,
// and then resampled when the rate needs it. A change of shape mid-stream
// flushes the old resampler and builds a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/decode/ffmpeg_handles.h"
#include "tools/decode/stereo_downmix.h"

namespace tessaly::cut {

// The shape of decoded frames; a change mid-stream rebuilds the converter.
struct FrameShape {
  int rate = 0;
  int format = AV_SAMPLE_FMT_NONE;
  int channels = 0;
  std::uint64_t layoutMask = 0;

  friend bool operator==(const FrameShape&, const FrameShape&) = default;
};

FrameShape ShapeOf(const AVFrame& frame);

class StereoConverter {
 public:
  StereoConverter();

  // False when the converter could not get the memory it needs.
  bool Allocated() const { return held_ != nullptr; }
  // A frame has been accepted, so the shape of the stream is known.
  bool ShapeKnown() const { return shapeKnown_; }
  // Conversions that failed: a resampler that could not be built for a
  // frame's shape (the frame is dropped) or that refused a frame.
  std::int64_t Failures() const { return failures_; }

  // Converts `frame` (a non-empty frame of valid shape) to stereo at
  // `deliveredRate`; may take the frame's buffers over.
  void Accept(AVFrame& frame, std::uint32_t deliveredRate);
  // At the end of the stream: the audio the resampler still holds.
  void Flush();

  bool HasUnread() const { return !unread_.empty(); }
  // Copies up to `maxFrames` stereo frames of the unread audio to
  // `interleaved` and returns how many.
  std::size_t TakeFrames(std::int16_t* interleaved, std::size_t maxFrames);
  // Appends all the unread audio to `out`, copied once.
  void TakeAll(std::vector<std::int16_t>& out);

 private:
  bool Rebuild(const FrameShape& shape, const AVChannelLayout& layout, std::uint32_t deliveredRate);
  bool BuildResampler(const FrameShape& shape, std::uint32_t deliveredRate);
  void Downmix(const AVFrame& frame);
  void Convert(const std::uint8_t* const* planes, int frames);
  void FlushResampler();
  void Copy(AVFrame& frame, const FrameShape& shape);
  void AppendMonoAsStereo(const std::int16_t* mono, int frames);
  void AppendPlanarStereo(const std::int16_t* left, const std::int16_t* right, int frames);
  // Before more audio is added: unread audio moves to the front of pending_
  // (from the held frame, or behind what was already read), because new audio
  // may move pending_ or replace the held frame.
  void SettleUnread();
  // Unread audio that has just been converted becomes readable.
  void PublishPending();

  ResamplerHandle resampler_;
  std::optional<StereoDownmix> downmix_;  // for more than two channels
  std::vector<std::int16_t> mixed_;
  bool shapeKnown_ = false;
  FrameShape shape_;
  int converterChannels_ = 2;  // channels coming out of the resampler
  std::int64_t failures_ = 0;
  // Interleaved stereo converted and not yet read: a view into pending_ or,
  // for 16-bit stereo that needs no conversion, straight into the decoded
  // frame held_, which saves copying every byte once more.
  std::span<const std::int16_t> unread_;
  std::vector<std::int16_t> pending_;
  FrameHandle held_;
  std::vector<std::int16_t> scratch_;
};

}  // namespace tessaly::cut
