// SPDX-License-Identifier: MIT
// What the filter hears where audio is missing from a recording: a stretch
// as long as the hole that repeats the audio just before it.
//
// Digital silence there would be a break edge that the recording does not
// have; repeating the last frame keeps the level and the stereo or mono
// character of the surroundings, so no edge appears and none disappears. The
// hole keeps its length, so the filter's sample count stays in step with the
// file's timeline after it.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace tessaly::cut {

class HoleFill {
 public:
  // The audio repeated: the last this many stereo frames read.
  static constexpr std::size_t kRepeatedFrames = 1024;

  // A hole of `frames` before decoded frame `rawPosition` (counted over the
  // decoded audio, without fills). Holes come in order.
  void Schedule(std::int64_t rawPosition, std::int64_t frames);
  // Decoded frames that may be read from `rawRead` on before a fill is due;
  // -1 when none is scheduled.
  std::int64_t FramesBeforeNext(std::int64_t rawRead) const;
  // Whether a fill is due with `rawRead` decoded frames read.
  bool Due(std::int64_t rawRead) const;
  // Writes up to interleaved.size() / 2 frames of the due fill; returns how
  // many.
  std::size_t Emit(std::span<std::int16_t> interleaved);
  // Keeps the end of audio just read, for the next fill to repeat.
  void Remember(std::span<const std::int16_t> interleaved);
  // Frames scheduled so far, emitted or not.
  std::int64_t Scheduled() const { return scheduled_; }

 private:
  struct Hole {
    std::int64_t rawPosition;
    std::int64_t frames;
  };
  std::deque<Hole> holes_;
  std::int64_t scheduled_ = 0;
  std::vector<std::int16_t> repeated_;  // interleaved, at most kRepeatedFrames frames
  std::size_t repeatOffset_ = 0;        // in samples, of the fill under way
};

}  // namespace tessaly::cut
