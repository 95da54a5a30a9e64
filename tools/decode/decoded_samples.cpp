// SPDX-License-Identifier: MIT
#include "tools/decode/decoded_samples.h"

#include <cstring>

namespace tessaly::cut {
namespace {

template <typename Sample>
Sample Load(const std::uint8_t* bytes) {
  Sample value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// One loop per format, each applying its format's scale; `stride` is in
// bytes (the sample width for planar frames, a whole frame for packed ones).
// Planar samples get a loop of their own, which reads whole vectors.
template <typename Sample, typename Scale>
void ReadAs(const std::uint8_t* bytes, std::size_t stride, std::size_t count, double* out,
            Scale scale) {
  if (stride == sizeof(Sample)) {
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = scale(Load<Sample>(bytes + i * sizeof(Sample)));
    }
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = scale(Load<Sample>(bytes + i * stride));
  }
}

}  // namespace

std::optional<DecodedSamples> DecodedSamples::Of(const AVFrame& frame) {
  const AVSampleFormat packed = av_get_packed_sample_fmt(static_cast<AVSampleFormat>(frame.format));
  switch (packed) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S64:
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_DBL:
      return DecodedSamples(frame, packed);
    default:
      return std::nullopt;
  }
}

DecodedSamples::DecodedSamples(const AVFrame& frame, AVSampleFormat packed)
    : frame_(&frame),
      packed_(packed),
      planar_(av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame.format)) != 0),
      channels_(frame.ch_layout.nb_channels),
      frames_(frame.nb_samples > 0 ? static_cast<std::size_t>(frame.nb_samples) : 0),
      width_(static_cast<std::size_t>(av_get_bytes_per_sample(packed))) {}

const float* DecodedSamples::PlanarFloats(int channel) const {
  if (!planar_ || packed_ != AV_SAMPLE_FMT_FLT) return nullptr;
  return reinterpret_cast<const float*>(frame_->extended_data[channel]);
}

void DecodedSamples::Read(int channel, std::size_t first, std::size_t count, double* out) const {
  const std::uint8_t* base = planar_ ? frame_->extended_data[channel] : frame_->extended_data[0];
  const std::size_t offset = planar_ ? 0 : static_cast<std::size_t>(channel) * width_;
  const std::size_t stride = planar_ ? width_ : static_cast<std::size_t>(channels_) * width_;
  const std::uint8_t* bytes = base + offset + first * stride;
  switch (packed_) {
    case AV_SAMPLE_FMT_U8:
      ReadAs<std::uint8_t>(bytes, stride, count, out,
                           [](std::uint8_t s) { return (static_cast<double>(s) - 128.0) * 256.0; });
      break;
    case AV_SAMPLE_FMT_S16:
      ReadAs<std::int16_t>(bytes, stride, count, out,
                           [](std::int16_t s) { return static_cast<double>(s); });
      break;
    case AV_SAMPLE_FMT_S32:
      ReadAs<std::int32_t>(bytes, stride, count, out,
                           [](std::int32_t s) { return static_cast<double>(s) / 65536.0; });
      break;
    case AV_SAMPLE_FMT_S64:
      ReadAs<std::int64_t>(bytes, stride, count, out, [](std::int64_t s) {
        return static_cast<double>(s) / 281474976710656.0;
      });
      break;
    case AV_SAMPLE_FMT_FLT:
      ReadAs<float>(bytes, stride, count, out,
                    [](float s) { return static_cast<double>(s) * 32768.0; });
      break;
    case AV_SAMPLE_FMT_DBL:
      ReadAs<double>(bytes, stride, count, out, [](double s) { return s * 32768.0; });
      break;
    default:
      break;  // Of() admits no other format
  }
}

}  // namespace tessaly::cut
