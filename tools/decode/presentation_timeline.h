// SPDX-License-Identifier: MIT
// Where each sample handed to the filter lies on the recording's own
// presentation timeline, as players show and seek it.
//
// Time 0 is the container's start time (the earliest timestamp of any of its
// streams), and a sample's time follows from the timestamps of the frames
// the decoder delivered. The filter sees one contiguous stream and counts
// time in samples from its first; this map turns those times back into the
// file's.
//
// What the map does where the timestamps do not run on with the samples:
// - A hole (timestamps move ahead of the audio by more than half a frame
//   and at most kLongestHole: lost or damaged packets, a reception error):
//   the decoder fills it with as many samples as it lasts (hole_fill.h), so
//   the filter's samples stay in step with the file's clock and later times
//   do not move. Joining the audio either side instead would shift the
//   filter's analysis grid against the file's for the rest of the recording,
//   which moves its edges by a fraction of a second.
// - A jump (timestamps move back, or ahead by more than kLongestHole: a
//   broadcast's discontinuity, or a 33-bit wrap FFmpeg did not unwrap): the
//   timeline goes on from where the audio before ended, so times never run
//   back, repeat or leap.
// Small differences (under half a frame) are rounding in the container and
// leave the map as it is.
//
// Without timestamps (a WAV file) sample n lies at n / rate: time 0 is the
// first sample.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/report/timeline_hole.h"

namespace tessaly::cut {

// One decoded frame: `frames` samples starting at sample `position` of the
// delivered stream, with the timestamp `seconds` of the stream's clock.
struct FrameStamp {
  std::int64_t position = 0;
  double seconds = 0.0;
  std::int64_t frames = 0;
};

class PresentationTimeline {
 public:
  // Timestamps further ahead than this are a jump of the clock, not lost
  // audio: reception drop-outs last seconds, a discontinuity usually moves
  // the clock by far more.
  static constexpr double kLongestHole = 20.0;

  // Sample n at n / rate.
  explicit PresentationTimeline(std::uint32_t rate);
  // Times from the stamps, counted from `originSeconds` of the stream's
  // clock (the container's start time).
  PresentationTimeline(std::uint32_t rate, double originSeconds);

  // Adds the stamp of the next decoded frame, whose position counts the
  // samples delivered before it, fills included; returns how many samples of
  // fill go before it (0 but at a hole), so that it then starts at
  // position + fill. Stamps for samples already covered (a decode started
  // again from the beginning) are ignored.
  std::int64_t Add(const FrameStamp& stamp);

  // Whether the times come from timestamps (false: a WAV file).
  bool FromTimestamps() const { return fromTimestamps_; }
  // The presentation time of sample position `samples` (fractional), on the
  // piece it falls in; before the first stamp, on the first piece.
  double SecondsAt(double samples) const;
  // A time the filter reported (seconds from its first sample, plus its
  // start offset) as a time on the presentation timeline, plus that offset.
  double FromFilterSeconds(double filterSeconds, double startOffsetSeconds) const;

  const std::vector<TimelineHole>& Holes() const { return holes_; }
  // How often the clock jumped.
  int Jumps() const { return jumps_; }

 private:
  struct Piece {
    std::int64_t firstSample = 0;
    double startSeconds = 0.0;  // on the presentation timeline
  };

  double rate_;
  bool fromTimestamps_;
  double origin_;
  std::vector<Piece> pieces_;
  std::int64_t covered_ = 0;    // samples stamped so far
  double expectedClock_ = 0.0;  // the stream's clock where the next stamp should begin
  double lastFrameSeconds_ = 0.0;
  std::vector<TimelineHole> holes_;
  int jumps_ = 0;
};

}  // namespace tessaly::cut
