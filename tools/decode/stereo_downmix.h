// SPDX-License-Identifier: MIT
// Folds multichannel audio down to stereo without lowering the level of the
// programme: front left and right keep unit gain, the centre and the
// surrounds are mixed in at -3 dB, the LFE channel is dropped, and the sum is
// rounded and clipped to 16 bits, never normalised. (FFmpeg's default matrix
// is normalised so that nothing can clip, which makes a 5.1 programme several
// dB quieter than its stereo version, and the analysis judges levels
// absolutely.)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace tessaly::cut {

struct StereoGains {
  double left = 0.0;
  double right = 0.0;

  friend bool operator==(const StereoGains&, const StereoGains&) = default;
};

// The gains of one input channel.
StereoGains DownmixGains(AVChannel channel);

// The channels of `layout` in order; a layout that does not say which
// channels it holds (a plain WAV) has FFmpeg's default for its count.
std::vector<AVChannel> ChannelsOf(const AVChannelLayout& layout);

class StereoDownmix {
 public:
  // `channels` in the order of the decoded frame's channels.
  explicit StereoDownmix(std::vector<AVChannel> channels);

  // The layout's channels with their gains, for -v; for example
  // "FL>L, FR>R, FC>L+R -3 dB, LFE dropped, SL>L -3 dB, SR>R -3 dB".
  std::string Describe() const;

  // `planes[c][i]`: sample i of channel c on the 16-bit scale (an s16
  // sample's own value; float samples times 32768). Appends `frames`
  // interleaved stereo frames to `out`; returns how many samples clipped.
  std::int64_t Mix(std::span<const double* const> planes, std::size_t frames,
                   std::vector<std::int16_t>& out) const;

 private:
  std::vector<AVChannel> channels_;
  std::vector<StereoGains> gains_;
};

}  // namespace tessaly::cut
