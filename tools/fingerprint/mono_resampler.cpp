// SPDX-License-Identifier: MIT
#include "tools/fingerprint/mono_resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "tools/fingerprint/fingerprint_format.h"

namespace tessaly::fingerprint {

std::unique_ptr<MonoResampler> MonoResampler::Create(std::uint32_t sampleRate) {
  if (sampleRate == 0 || sampleRate > 768000) {
    return nullptr;
  }
  SwrContext* context = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  // A shorter filter than the default: the bands end at 2 kHz, far below
  // the new rate's 4 kHz, so a gentler low-pass loses nothing they hold.
  if (swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_FLT, kRate, &stereo, AV_SAMPLE_FMT_S16,
                          static_cast<int>(sampleRate), 0, nullptr) < 0 ||
      av_opt_set_int(context, "filter_size", 8, 0) < 0 || swr_init(context) < 0) {
    swr_free(&context);
    return nullptr;
  }
  return std::unique_ptr<MonoResampler>(new MonoResampler(context));
}

MonoResampler::~MonoResampler() {
  swr_free(&context_);
}

void MonoResampler::Convert(const std::uint8_t** in, int frames, std::vector<float>& out) {
  const int room = swr_get_out_samples(context_, frames);
  if (room <= 0) {
    return;
  }
  const std::size_t before = out.size();
  out.resize(before + static_cast<std::size_t>(room));
  auto* to = reinterpret_cast<std::uint8_t*>(out.data() + before);
  const int made = swr_convert(context_, &to, room, in, frames);
  out.resize(before + static_cast<std::size_t>(made > 0 ? made : 0));
}

void MonoResampler::Add(std::span<const std::int16_t> interleaved, std::vector<float>& out) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(interleaved.data());
  Convert(&bytes, static_cast<int>(interleaved.size() / 2), out);
}

void MonoResampler::Finish(std::vector<float>& out) {
  Convert(nullptr, 0, out);
}

}  // namespace tessaly::fingerprint
