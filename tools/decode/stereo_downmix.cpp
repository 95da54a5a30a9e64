// SPDX-License-Identifier: MIT
#include "tools/decode/stereo_downmix.h"

#include <algorithm>
#include <cmath>

namespace tessaly::cut {
namespace {

// -3 dB: the usual weight of centre and surround channels in a stereo fold.
const double kMinusThreeDb = 1.0 / std::sqrt(2.0);

std::int16_t RoundAndClip(double value, std::int64_t& clipped) {
  if (std::isnan(value)) return 0;  // a float stream can carry NaNs; they have no level
  const double rounded = std::nearbyint(value);
  if (rounded > 32767.0) {
    ++clipped;
    return 32767;
  }
  if (rounded < -32768.0) {
    ++clipped;
    return -32768;
  }
  return static_cast<std::int16_t>(rounded);
}

std::string ChannelName(AVChannel channel) {
  char name[32] = {};
  if (av_channel_name(name, sizeof name, channel) < 0) {
    return "?";
  }
  return name;
}

}  // namespace

StereoGains DownmixGains(AVChannel channel) {
  switch (channel) {
    case AV_CHAN_FRONT_LEFT:
    case AV_CHAN_STEREO_LEFT:
      return {1.0, 0.0};
    case AV_CHAN_FRONT_RIGHT:
    case AV_CHAN_STEREO_RIGHT:
      return {0.0, 1.0};
    case AV_CHAN_LOW_FREQUENCY:
    case AV_CHAN_LOW_FREQUENCY_2:
      return {0.0, 0.0};
    case AV_CHAN_FRONT_LEFT_OF_CENTER:
    case AV_CHAN_BACK_LEFT:
    case AV_CHAN_SIDE_LEFT:
    case AV_CHAN_WIDE_LEFT:
    case AV_CHAN_SURROUND_DIRECT_LEFT:
    case AV_CHAN_TOP_FRONT_LEFT:
    case AV_CHAN_TOP_BACK_LEFT:
    case AV_CHAN_TOP_SIDE_LEFT:
    case AV_CHAN_BOTTOM_FRONT_LEFT:
      return {kMinusThreeDb, 0.0};
    case AV_CHAN_FRONT_RIGHT_OF_CENTER:
    case AV_CHAN_BACK_RIGHT:
    case AV_CHAN_SIDE_RIGHT:
    case AV_CHAN_WIDE_RIGHT:
    case AV_CHAN_SURROUND_DIRECT_RIGHT:
    case AV_CHAN_TOP_FRONT_RIGHT:
    case AV_CHAN_TOP_BACK_RIGHT:
    case AV_CHAN_TOP_SIDE_RIGHT:
    case AV_CHAN_BOTTOM_FRONT_RIGHT:
      return {0.0, kMinusThreeDb};
    default:
      // The centre, and channels of no side (back or top centre, or of no
      // known position): into both sides at -3 dB, so nothing is lost.
      return {kMinusThreeDb, kMinusThreeDb};
  }
}

std::vector<AVChannel> ChannelsOf(const AVChannelLayout& layout) {
  AVChannelLayout named{};
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&named, layout.nb_channels);
  } else if (av_channel_layout_copy(&named, &layout) < 0) {
    av_channel_layout_default(&named, layout.nb_channels);
  }
  std::vector<AVChannel> channels;
  for (int i = 0; i < layout.nb_channels; ++i) {
    channels.push_back(av_channel_layout_channel_from_index(&named, static_cast<unsigned>(i)));
  }
  av_channel_layout_uninit(&named);
  return channels;
}

StereoDownmix::StereoDownmix(std::vector<AVChannel> channels) : channels_(std::move(channels)) {
  for (const AVChannel channel : channels_) {
    gains_.push_back(DownmixGains(channel));
  }
}

std::string StereoDownmix::Describe() const {
  std::string text;
  for (std::size_t c = 0; c < channels_.size(); ++c) {
    const StereoGains& gains = gains_[c];
    std::string target;
    if (gains.left == 0.0 && gains.right == 0.0) {
      target = " dropped";
    } else {
      target = gains.left != 0.0 && gains.right != 0.0 ? ">L+R" : gains.left != 0.0 ? ">L" : ">R";
      if (std::max(gains.left, gains.right) != 1.0) {
        target += " -3 dB";
      }
    }
    text += (c == 0 ? "" : ", ") + ChannelName(channels_[c]) + target;
  }
  return text;
}

std::int64_t StereoDownmix::Mix(std::span<const double* const> planes, std::size_t frames,
                                std::vector<std::int16_t>& out) const {
  std::int64_t clipped = 0;
  const std::size_t start = out.size();
  out.resize(start + 2 * frames);
  const std::size_t channels = std::min(planes.size(), gains_.size());
  for (std::size_t i = 0; i < frames; ++i) {
    // Summed in channel order, so the result does not depend on how the
    // stream was cut into frames.
    double left = 0.0;
    double right = 0.0;
    for (std::size_t c = 0; c < channels; ++c) {
      const double sample = planes[c][i];
      left += gains_[c].left * sample;
      right += gains_[c].right * sample;
    }
    out[start + 2 * i] = RoundAndClip(left, clipped);
    out[start + 2 * i + 1] = RoundAndClip(right, clipped);
  }
  return clipped;
}

}  // namespace tessaly::cut
