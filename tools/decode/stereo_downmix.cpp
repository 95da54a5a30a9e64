// SPDX-License-Identifier: MIT
#include "tools/decode/stereo_downmix.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessaly::cut {
namespace {

// -3 dB: the usual weight of centre and surround channels in a stereo fold.
const double kMinusThreeDb = 1.0 / std::sqrt(2.0);

// Frames mixed at a time: the sums and one converted row stay in the first
// level cache.
constexpr std::size_t kBlockFrames = 256;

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

StereoDownmix::StereoDownmix(std::vector<AVChannel> channels, MixVariant variant)
    : channels_(std::move(channels)), kernels_(MixKernelsFor(variant)) {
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

template <typename AddChannel>
std::int64_t StereoDownmix::MixBlocks(std::size_t channels, std::size_t frames,
                                      AddChannel addChannel, std::vector<std::int16_t>& out) const {
  std::int64_t clipped = 0;
  const std::size_t start = out.size();
  out.resize(start + 2 * frames);
  std::array<double, kBlockFrames> left;
  std::array<double, kBlockFrames> right;
  for (std::size_t first = 0; first < frames; first += kBlockFrames) {
    const std::size_t count = std::min(kBlockFrames, frames - first);
    left.fill(0.0);
    right.fill(0.0);
    // Summed in channel order, so the result does not depend on how the
    // stream was cut into frames or blocks.
    for (std::size_t c = 0; c < channels; ++c) {
      addChannel(c, first, count, left.data(), right.data());
    }
    clipped += kernels_.roundClipInterleave(left.data(), right.data(), count,
                                            out.data() + start + 2 * first);
  }
  return clipped;
}

std::int64_t StereoDownmix::Mix(std::span<const double* const> planes, std::size_t frames,
                                std::vector<std::int16_t>& out) const {
  return MixBlocks(
      std::min(planes.size(), gains_.size()), frames,
      [this, planes](std::size_t c, std::size_t first, std::size_t count, double* left,
                     double* right) {
        kernels_.addScaled(planes[c] + first, count, gains_[c], left, right);
      },
      out);
}

std::int64_t StereoDownmix::Mix(const DecodedSamples& samples,
                                std::vector<std::int16_t>& out) const {
  std::array<double, kBlockFrames> row;
  return MixBlocks(
      std::min(static_cast<std::size_t>(samples.Channels()), gains_.size()), samples.Frames(),
      [this, &samples, &row](std::size_t c, std::size_t first, std::size_t count, double* left,
                             double* right) {
        const auto channel = static_cast<int>(c);
        // Planar float, what most decoders give, is converted on the way in.
        if (const float* floats = samples.PlanarFloats(channel)) {
          kernels_.addScaledFloats(floats + first, count, gains_[c], left, right);
          return;
        }
        samples.Read(channel, first, count, row.data());
        kernels_.addScaled(row.data(), count, gains_[c], left, right);
      },
      out);
}

}  // namespace tessaly::cut
