// SPDX-License-Identifier: MIT
#include "tools/decode/decoded_samples.h"

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace tessaly::cut {
namespace {

template <typename Sample>
Sample Load(const std::uint8_t* bytes) {
  Sample value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

double OnSixteenBitScale(AVSampleFormat format, const std::uint8_t* bytes) {
  switch (format) {
    case AV_SAMPLE_FMT_U8:
      return (static_cast<double>(*bytes) - 128.0) * 256.0;
    case AV_SAMPLE_FMT_S16:
      return Load<std::int16_t>(bytes);
    case AV_SAMPLE_FMT_S32:
      return Load<std::int32_t>(bytes) / 65536.0;
    case AV_SAMPLE_FMT_S64:
      return static_cast<double>(Load<std::int64_t>(bytes)) / 281474976710656.0;
    case AV_SAMPLE_FMT_FLT:
      return static_cast<double>(Load<float>(bytes)) * 32768.0;
    case AV_SAMPLE_FMT_DBL:
      return Load<double>(bytes) * 32768.0;
    default:
      return 0.0;
  }
}

}  // namespace

bool ReadSamplesAsDouble(const AVFrame& frame, std::vector<std::vector<double>>& planes) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const AVSampleFormat packed = av_get_packed_sample_fmt(format);
  if (packed == AV_SAMPLE_FMT_NONE || packed == AV_SAMPLE_FMT_NB ||
      av_get_bytes_per_sample(packed) == 0) {
    return false;
  }
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const int channels = frame.ch_layout.nb_channels;
  const int frames = frame.nb_samples;
  const auto width = static_cast<std::size_t>(av_get_bytes_per_sample(packed));
  planes.resize(static_cast<std::size_t>(channels));
  for (int c = 0; c < channels; ++c) {
    std::vector<double>& plane = planes[static_cast<std::size_t>(c)];
    plane.resize(static_cast<std::size_t>(frames));
    const std::uint8_t* base = planar ? frame.extended_data[c] : frame.extended_data[0];
    const std::size_t offset = planar ? 0 : static_cast<std::size_t>(c) * width;
    const std::size_t stride = planar ? width : static_cast<std::size_t>(channels) * width;
    for (int i = 0; i < frames; ++i) {
      plane[static_cast<std::size_t>(i)] =
          OnSixteenBitScale(packed, base + offset + static_cast<std::size_t>(i) * stride);
    }
  }
  return true;
}

}  // namespace tessaly::cut
