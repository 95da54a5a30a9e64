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

#include "tools/decode/decoded_samples.h"
#include "tools/decode/mix_kernels.h"
#include "tools/decode/stereo_gains.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace tessaly::cut {

// The gains of one input channel.
StereoGains DownmixGains(AVChannel channel);

// The channels of `layout` in order; a layout that does not say which
// channels it holds (a plain WAV) has FFmpeg's default for its count.
std::vector<AVChannel> ChannelsOf(const AVChannelLayout& layout);

class StereoDownmix {
 public:
  // `channels` in the order of the decoded frame's channels; every variant
  // of the kernels gives the same samples.
  explicit StereoDownmix(std::vector<AVChannel> channels,
                         MixVariant variant = SupportedMixVariants().back());

  // The layout's channels with their gains, for -v; for example
  // "FL>L, FR>R, FC>L+R -3 dB, LFE dropped, SL>L -3 dB, SR>R -3 dB".
  std::string Describe() const;

  // `planes[c][i]`: sample i of channel c on the 16-bit scale (an s16
  // sample's own value; float samples times 32768). Appends `frames`
  // interleaved stereo frames to `out`; returns how many samples clipped.
  std::int64_t Mix(std::span<const double* const> planes, std::size_t frames,
                   std::vector<std::int16_t>& out) const;
  // The same for a whole decoded frame, read a block at a time, so the
  // channels are never copied out in full.
  std::int64_t Mix(const DecodedSamples& samples, std::vector<std::int16_t>& out) const;

 private:
  // Mixes `frames` frames block by block; `addChannel(c, first, count,
  // left, right)` adds samples [first, first + count) of channel c, with its
  // gains, to the block's sums.
  template <typename AddChannel>
  std::int64_t MixBlocks(std::size_t channels, std::size_t frames, AddChannel addChannel,
                         std::vector<std::int16_t>& out) const;

  std::vector<AVChannel> channels_;
  std::vector<StereoGains> gains_;
  MixKernels kernels_;
};

}  // namespace tessaly::cut
