// SPDX-License-Identifier: MIT
#include "tools/decode/presentation_timeline.h"

#include <algorithm>
#include <cmath>

namespace tessaly::cut {
namespace {

// Below this a difference of timestamps is the container's rounding (90 kHz
// ticks) whatever the frame length.
constexpr double kLeastTolerance = 0.002;

}  // namespace

PresentationTimeline::PresentationTimeline(std::uint32_t rate)
    : rate_(rate), fromTimestamps_(false), origin_(0.0), pieces_{{0, 0.0}} {}

PresentationTimeline::PresentationTimeline(std::uint32_t rate, double originSeconds)
    : rate_(rate), fromTimestamps_(true), origin_(originSeconds) {}

std::int64_t PresentationTimeline::Add(const FrameStamp& stamp) {
  if (!fromTimestamps_ || stamp.frames <= 0 || stamp.position < covered_) {
    return 0;
  }
  const double frameSeconds = static_cast<double>(stamp.frames) / rate_;
  std::int64_t fill = 0;
  if (pieces_.empty()) {
    // Audio that starts before the container's start time (it cannot, but a
    // broken file may say so) starts the timeline at 0.
    // To the microsecond, the container's own resolution: audio that starts
    // with the container starts at exactly 0.
    pieces_.push_back(
        {stamp.position, std::max(0.0, std::round((stamp.seconds - origin_) * 1e6) / 1e6)});
  } else {
    const double ahead = stamp.seconds - expectedClock_;
    const double tolerance = std::max(kLeastTolerance, lastFrameSeconds_ / 2.0);
    // Where the audio before ends on the presentation timeline.
    const double end = SecondsAt(static_cast<double>(stamp.position));
    if (ahead > tolerance && ahead <= kLongestHole) {
      fill = std::llround(ahead * rate_);
      holes_.push_back({end, ahead});
      pieces_.push_back({stamp.position + fill, end + ahead});
    } else if (ahead > kLongestHole || ahead < -tolerance) {
      ++jumps_;
      pieces_.push_back({stamp.position, end});
    }
  }
  expectedClock_ = stamp.seconds + frameSeconds;
  lastFrameSeconds_ = frameSeconds;
  covered_ = stamp.position + fill + stamp.frames;
  return fill;
}

double PresentationTimeline::SecondsAt(double samples) const {
  if (pieces_.empty()) {
    return samples / rate_;
  }
  // The last piece that starts at or before the position.
  auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), samples,
                                [](double position, const Piece& p) {
                                  return position < static_cast<double>(p.firstSample);
                                });
  if (piece != pieces_.begin()) {
    --piece;
  }
  return piece->startSeconds + (samples - static_cast<double>(piece->firstSample)) / rate_;
}

double PresentationTimeline::FromFilterSeconds(double filterSeconds,
                                               double startOffsetSeconds) const {
  // Bit for bit what the filter said where the timelines are one: no
  // timestamps, or audio that starts with the container and runs on
  // without a hole or jump.
  if (!fromTimestamps_ ||
      (pieces_.size() == 1 && pieces_[0].firstSample == 0 && pieces_[0].startSeconds == 0.0)) {
    return filterSeconds;
  }
  return SecondsAt((filterSeconds - startOffsetSeconds) * rate_) + startOffsetSeconds;
}

}  // namespace tessaly::cut
