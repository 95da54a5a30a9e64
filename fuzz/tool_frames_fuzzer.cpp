// SPDX-License-Identifier: MIT
// tessaly-cut's handling of decoded frames: frames of any sample format,
// channel count, layout and rate, changing shape from one frame to the next,
// through the stereo converter, read back in pieces of any size. The
// decoders and demuxers themselves are not what this runs.
#include <fuzzer/FuzzedDataProvider.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "tools/decode/stereo_converter.h"

namespace {

constexpr int kRates[] = {44100, 48000, 8000, 22050, 32000, 96000, 11025, 7350};

// A frame as a decoder delivers it: a positive sample count, rate and channel count.
tessaly::cut::FrameHandle MakeFrame(FuzzedDataProvider& input) {
  tessaly::cut::FrameHandle frame(av_frame_alloc());
  if (!frame) return frame;
  frame->format = input.ConsumeIntegralInRange<int>(AV_SAMPLE_FMT_U8, AV_SAMPLE_FMT_NB - 1);
  frame->sample_rate = input.PickValueInArray(kRates);
  const int channels = input.ConsumeIntegralInRange(1, 8);
  if (input.ConsumeBool()) {
    av_channel_layout_default(&frame->ch_layout, channels);
  } else {
    av_channel_layout_uninit(&frame->ch_layout);
    frame->ch_layout.order = AV_CHANNEL_ORDER_UNSPEC;
    frame->ch_layout.nb_channels = channels;
  }
  frame->nb_samples = input.ConsumeIntegralInRange(1, 1024);
  if (av_frame_get_buffer(frame.get(), 0) < 0) return tessaly::cut::FrameHandle();
  const int planes =
      av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format)) ? channels : 1;
  for (int plane = 0; plane < planes; ++plane) {
    const auto bytes =
        input.ConsumeBytes<std::uint8_t>(static_cast<std::size_t>(frame->linesize[0]));
    if (!bytes.empty()) std::memcpy(frame->extended_data[plane], bytes.data(), bytes.size());
    std::memset(frame->extended_data[plane] + bytes.size(), 0,
                static_cast<std::size_t>(frame->linesize[0]) - bytes.size());
  }
  return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  tessaly::cut::StereoConverter converter;
  if (!converter.Allocated()) return 0;
  const std::uint32_t deliveredRate = input.ConsumeBool() ? 48000 : 44100;
  std::vector<std::int16_t> out(2 * 4096);
  const auto takeSome = [&](std::size_t most) {
    const std::size_t got = converter.TakeFrames(out.data(), most);
    tessaly::fuzz::Require(got <= most, "no more frames than asked for");
    return got;
  };
  for (int frames = 0; input.remaining_bytes() > 0 && frames < 16; ++frames) {
    auto frame = MakeFrame(input);
    if (!frame) break;
    converter.Accept(*frame, deliveredRate);
    if (input.ConsumeBool()) takeSome(input.ConsumeIntegralInRange<std::size_t>(0, 4096));
  }
  converter.Flush();
  while (converter.HasUnread()) {
    tessaly::fuzz::Require(takeSome(4096) > 0, "unread audio comes out");
  }
  return 0;
}
