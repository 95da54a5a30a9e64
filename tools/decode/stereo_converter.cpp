// SPDX-License-Identifier: MIT
#include "tools/decode/stereo_converter.h"

#include <algorithm>
#include <cstring>

#include "tools/decode/decoded_samples.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace tessaly::cut {
namespace {

bool IsSixteenBit(AVSampleFormat format) {
  return format == AV_SAMPLE_FMT_S16 || format == AV_SAMPLE_FMT_S16P;
}

// The resampler's input layout for `shape`. Two channels of any layout are
// the left and right of the stereo output.
AVChannelLayout InputLayout(const FrameShape& shape) {
  AVChannelLayout input{};
  if (shape.channels == 2) {
    av_channel_layout_default(&input, 2);
  } else if (shape.layoutMask != 0) {
    av_channel_layout_from_mask(&input, shape.layoutMask);
  } else {
    av_channel_layout_default(&input, shape.channels);
  }
  return input;
}

}  // namespace

FrameShape ShapeOf(const AVFrame& frame) {
  FrameShape shape;
  shape.rate = frame.sample_rate;
  shape.format = frame.format;
  shape.channels = frame.ch_layout.nb_channels;
  shape.layoutMask = frame.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame.ch_layout.u.mask : 0;
  return shape;
}

StereoConverter::StereoConverter() : held_(av_frame_alloc()) {}

void StereoConverter::Accept(AVFrame& frame, std::uint32_t deliveredRate) {
  SettleUnread();
  const FrameShape shape = ShapeOf(frame);
  if (!shapeKnown_ || !(shape == shape_)) {
    // Audio converted so far at the old shape leaves the resampler first.
    FlushResampler();
    if (!Rebuild(shape, frame.ch_layout, deliveredRate)) {
      ++failures_;
      PublishPending();
      return;
    }
    shape_ = shape;
    shapeKnown_ = true;
  }
  if (downmix_) {
    Downmix(frame);
  } else if (resampler_) {
    Convert(frame.extended_data, frame.nb_samples);
  } else {
    Copy(frame, shape);
  }
  PublishPending();
}

void StereoConverter::Flush() {
  SettleUnread();
  FlushResampler();
  PublishPending();
}

std::size_t StereoConverter::TakeFrames(std::int16_t* interleaved, std::size_t maxFrames) {
  const std::size_t count = std::min(unread_.size() / 2, maxFrames);
  if (count == 0) return 0;  // nothing unread: there may be no buffer to copy from
  std::memcpy(interleaved, unread_.data(), count * 2 * sizeof(std::int16_t));
  unread_ = unread_.subspan(2 * count);
  if (unread_.empty()) {
    pending_.clear();  // all read; the next audio starts afresh
  }
  return count;
}

void StereoConverter::TakeAll(std::vector<std::int16_t>& out) {
  out.insert(out.end(), unread_.begin(), unread_.end());
  unread_ = {};
  pending_.clear();  // all read; the next audio starts afresh
}

bool StereoConverter::Rebuild(const FrameShape& shape, const AVChannelLayout& layout,
                              std::uint32_t deliveredRate) {
  resampler_.reset();
  downmix_.reset();
  const auto format = static_cast<AVSampleFormat>(shape.format);
  const bool keepsRate = static_cast<std::uint32_t>(shape.rate) == deliveredRate;
  if (shape.channels > 2) {
    downmix_.emplace(ChannelsOf(layout));
    if (keepsRate) {
      return true;  // the mix is already what the filter takes
    }
    // The mixed 16-bit stereo is resampled.
    FrameShape mixed = shape;
    mixed.channels = 2;
    mixed.format = AV_SAMPLE_FMT_S16;
    return BuildResampler(mixed, deliveredRate);
  }
  if (keepsRate && IsSixteenBit(format)) {
    return true;  // copied directly, no resampler
  }
  return BuildResampler(shape, deliveredRate);
}

bool StereoConverter::BuildResampler(const FrameShape& shape, std::uint32_t deliveredRate) {
  const auto format = static_cast<AVSampleFormat>(shape.format);
  AVChannelLayout input = InputLayout(shape);
  converterChannels_ = shape.channels == 1 ? 1 : 2;
  AVChannelLayout output{};
  av_channel_layout_default(&output, converterChannels_);
  SwrContext* raw = nullptr;
  const int code =
      swr_alloc_set_opts2(&raw, &output, AV_SAMPLE_FMT_S16, static_cast<int>(deliveredRate), &input,
                          format, shape.rate, 0, nullptr);
  av_channel_layout_uninit(&input);
  av_channel_layout_uninit(&output);
  resampler_.reset(raw);
  if (code < 0 || swr_init(resampler_.get()) < 0) {
    resampler_.reset();
    return false;
  }
  return true;
}

void StereoConverter::Convert(const std::uint8_t* const* planes, int frames) {
  const int capacity = swr_get_out_samples(resampler_.get(), frames);
  if (capacity <= 0) {
    return;
  }
  scratch_.resize(static_cast<std::size_t>(capacity) * converterChannels_);
  auto* out = reinterpret_cast<std::uint8_t*>(scratch_.data());
  const int produced = swr_convert(resampler_.get(), &out, capacity,
                                   const_cast<const std::uint8_t**>(planes), frames);
  if (produced <= 0) {
    if (produced < 0) {
      ++failures_;
    }
    return;
  }
  if (converterChannels_ == 1) {
    AppendMonoAsStereo(scratch_.data(), produced);
  } else {
    pending_.insert(pending_.end(), scratch_.begin(),
                    scratch_.begin() + 2 * static_cast<std::ptrdiff_t>(produced));
  }
}

void StereoConverter::Downmix(const AVFrame& frame) {
  const std::optional<DecodedSamples> samples = DecodedSamples::Of(frame);
  if (!samples) {
    ++failures_;
    return;
  }
  if (!resampler_) {
    downmix_->Mix(*samples, pending_);
    return;
  }
  mixed_.clear();
  downmix_->Mix(*samples, mixed_);
  const auto* interleaved = reinterpret_cast<const std::uint8_t*>(mixed_.data());
  Convert(&interleaved, frame.nb_samples);
}

void StereoConverter::FlushResampler() {
  if (resampler_) {
    Convert(nullptr, 0);
  }
}

void StereoConverter::Copy(AVFrame& frame, const FrameShape& shape) {
  const int frames = frame.nb_samples;
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const auto* first = reinterpret_cast<const std::int16_t*>(frame.extended_data[0]);
  if (shape.channels == 1) {
    AppendMonoAsStereo(first, frames);
  } else if (format == AV_SAMPLE_FMT_S16 && pending_.empty()) {
    // Already what the filter takes: read straight from the frame. (After a
    // change of shape the resampler's last audio may be pending; then the
    // frame queues behind it.)
    av_frame_unref(held_.get());
    av_frame_move_ref(held_.get(), &frame);
    unread_ = std::span<const std::int16_t>(first, 2 * static_cast<std::size_t>(frames));
  } else if (format == AV_SAMPLE_FMT_S16) {
    pending_.insert(pending_.end(), first, first + 2 * static_cast<std::ptrdiff_t>(frames));
  } else {
    AppendPlanarStereo(first, reinterpret_cast<const std::int16_t*>(frame.extended_data[1]),
                       frames);
  }
}

void StereoConverter::AppendMonoAsStereo(const std::int16_t* mono, int frames) {
  const std::size_t start = pending_.size();
  pending_.resize(start + 2 * static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    pending_[start + 2 * i] = mono[i];
    pending_[start + 2 * i + 1] = mono[i];
  }
}

void StereoConverter::AppendPlanarStereo(const std::int16_t* left, const std::int16_t* right,
                                         int frames) {
  const std::size_t start = pending_.size();
  pending_.resize(start + 2 * static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    pending_[start + 2 * i] = left[i];
    pending_[start + 2 * i + 1] = right[i];
  }
}

void StereoConverter::SettleUnread() {
  if (unread_.empty()) return;
  if (!pending_.empty() && unread_.data() >= pending_.data() &&
      unread_.data() < pending_.data() + pending_.size()) {
    // Drop what was read, so that new audio appends behind the rest.
    pending_.erase(pending_.begin(), pending_.begin() + (unread_.data() - pending_.data()));
  } else {
    // Still in the held frame, which the next frame may replace.
    pending_.assign(unread_.begin(), unread_.end());
    av_frame_unref(held_.get());
  }
  unread_ = {};
}

void StereoConverter::PublishPending() {
  if (unread_.empty() && !pending_.empty()) {
    unread_ = pending_;
  }
}

}  // namespace tessaly::cut
