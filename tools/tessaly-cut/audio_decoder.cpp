#include "tools/tessaly-cut/audio_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace tessaly::cut {
namespace {

constexpr std::uint32_t kResampledRate = 48000;
// A decoder that fails this many times in a row without producing audio is
// given up on, so no input can keep us looping.
constexpr int kMaxConsecutiveFailures = 10000;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Files that do not say which channels they hold (a plain WAV) get FFmpeg's
// default layout for their channel count, as the resampler would.
std::string LayoutName(const AVChannelLayout& layout) {
  char text[128] = {};
  AVChannelLayout named{};
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&named, layout.nb_channels);
  } else if (av_channel_layout_copy(&named, &layout) < 0) {
    return std::to_string(layout.nb_channels) + " channels";
  }
  const int described = av_channel_layout_describe(&named, text, sizeof text);
  av_channel_layout_uninit(&named);
  if (described < 0) {
    return std::to_string(layout.nb_channels) + " channels";
  }
  return text;
}

bool IsDeliverableRate(int rate) {
  return rate == 44100 || rate == 48000;
}

bool IsSixteenBit(AVSampleFormat format) {
  return format == AV_SAMPLE_FMT_S16 || format == AV_SAMPLE_FMT_S16P;
}

struct FormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResamplerFreer {
  void operator()(SwrContext* context) const { swr_free(&context); }
};

// The shape of decoded frames; a change mid-stream rebuilds the converter.
struct FrameShape {
  int rate = 0;
  int format = AV_SAMPLE_FMT_NONE;
  int channels = 0;
  std::uint64_t layoutMask = 0;

  friend bool operator==(const FrameShape&, const FrameShape&) = default;
};

FrameShape ShapeOf(const AVFrame& frame) {
  FrameShape shape;
  shape.rate = frame.sample_rate;
  shape.format = frame.format;
  shape.channels = frame.ch_layout.nb_channels;
  shape.layoutMask = frame.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame.ch_layout.u.mask : 0;
  return shape;
}

}  // namespace

std::string DescribeConversion(const AudioStreamInfo& info) {
  std::string text = std::to_string(info.inputRate) + " Hz " + info.inputLayout + " " +
                     info.inputSampleFormat + " (" + info.codecName + ")";
  if (!info.resampled && !info.downmixed && !info.monoDuplicated && !info.sampleFormatConverted) {
    return text + ", passed to the filter bit-exact as 16-bit stereo at " +
           std::to_string(info.deliveredRate) + " Hz";
  }
  std::string steps;
  const auto add = [&steps](const std::string& step) {
    steps += (steps.empty() ? "" : ", ") + step;
  };
  if (info.sampleFormatConverted) {
    add("converted to 16-bit without dither");
  }
  if (info.downmixed) {
    add("downmixed to stereo");
  }
  if (info.monoDuplicated) {
    add("mono copied to both channels");
  }
  if (info.resampled) {
    add("resampled to " + std::to_string(info.deliveredRate) + " Hz");
  } else {
    add("kept at " + std::to_string(info.deliveredRate) + " Hz");
  }
  return text + ": " + steps;
}

std::string ConversionNotice(const AudioStreamInfo& info) {
  std::string text;
  if (info.downmixed) {
    text = "downmixing " + info.inputLayout + " to stereo";
  } else if (info.monoDuplicated) {
    text = "playing mono audio on both channels";
  }
  if (info.resampled) {
    text += (text.empty() ? "resampling " : ", resampling ") + std::to_string(info.inputRate) +
            " Hz to " + std::to_string(info.deliveredRate) + " Hz";
  }
  return text;
}

class AudioDecoder::Impl {
 public:
  bool Open(const std::string& path, std::optional<int> audioStream, std::string& error);
  std::size_t Read(std::span<std::int16_t> interleaved);

  AudioStreamInfo info;
  std::int64_t framesDelivered = 0;
  std::int64_t decodeErrors = 0;
  std::string readError;

 private:
  // Decodes until some audio is unread or the stream has ended.
  void DecodeMore();
  void ReadPacket();
  void Deliver(AVFrame& frame);
  bool RebuildConverter(const FrameShape& shape);
  void Convert(const std::uint8_t* const* planes, int frames);
  void AppendMonoAsStereo(const std::int16_t* mono, int frames);
  void FlushConverter();

  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecCloser> codec_;
  std::unique_ptr<AVFrame, FrameFreer> frame_;
  std::unique_ptr<AVPacket, PacketFreer> packet_;
  std::unique_ptr<SwrContext, ResamplerFreer> resampler_;
  int streamIndex_ = -1;
  bool shapeKnown_ = false;
  FrameShape shape_;
  int converterChannels_ = 2;  // channels coming out of the resampler
  bool draining_ = false;
  bool finished_ = false;
  int consecutiveFailures_ = 0;
  // Interleaved stereo decoded and not yet read: a view into pending_ or,
  // for 16-bit stereo that needs no conversion, straight into the decoded
  // frame held_, which saves copying every byte once more.
  std::span<const std::int16_t> unread_;
  std::vector<std::int16_t> pending_;
  std::unique_ptr<AVFrame, FrameFreer> held_;
  std::vector<std::int16_t> scratch_;
};

bool AudioDecoder::Impl::Open(const std::string& path, std::optional<int> audioStream,
                              std::string& error) {
  AVFormatContext* rawFormat = nullptr;
  if (const int code = avformat_open_input(&rawFormat, path.c_str(), nullptr, nullptr); code < 0) {
    error = code == AVERROR_INVALIDDATA ? "not a media file FFmpeg can read"
                                        : "cannot open: " + ErrorText(code);
    return false;
  }
  format_.reset(rawFormat);
  if (const int code = avformat_find_stream_info(format_.get(), nullptr); code < 0) {
    error = "cannot read the streams of the file: " + ErrorText(code);
    return false;
  }

  const AVCodec* decoder = nullptr;
  if (audioStream) {
    if (*audioStream >= static_cast<int>(format_->nb_streams)) {
      error = "there is no stream " + std::to_string(*audioStream) + " (the file has " +
              std::to_string(format_->nb_streams) + ")";
      return false;
    }
    const AVStream* stream = format_->streams[*audioStream];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
      error = "stream " + std::to_string(*audioStream) + " is not an audio stream";
      return false;
    }
    decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) {
      error = "no decoder for the audio codec " +
              std::string(avcodec_get_name(stream->codecpar->codec_id));
      return false;
    }
    streamIndex_ = *audioStream;
  } else {
    streamIndex_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (streamIndex_ == AVERROR_STREAM_NOT_FOUND) {
      error = "no audio stream";
      return false;
    }
    if (streamIndex_ < 0) {
      error = "no decoder for its audio stream";
      return false;
    }
  }
  // Only the chosen stream is demuxed: video and other audio are skipped.
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    format_->streams[i]->discard =
        static_cast<int>(i) == streamIndex_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  const AVStream* stream = format_->streams[streamIndex_];

  codec_.reset(avcodec_alloc_context3(decoder));
  frame_.reset(av_frame_alloc());
  held_.reset(av_frame_alloc());
  packet_.reset(av_packet_alloc());
  if (!codec_ || !frame_ || !held_ || !packet_) {
    error = "out of memory";
    return false;
  }
  if (const int code = avcodec_parameters_to_context(codec_.get(), stream->codecpar); code < 0) {
    error = "cannot set up the audio decoder: " + ErrorText(code);
    return false;
  }
  codec_->pkt_timebase = stream->time_base;
  if (const int code = avcodec_open2(codec_.get(), decoder, nullptr); code < 0) {
    error = "cannot open the " + std::string(decoder->name) + " decoder: " + ErrorText(code);
    return false;
  }

  info.streamIndex = streamIndex_;
  info.codecName = decoder->name;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    info.durationSeconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  } else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
    info.durationSeconds = static_cast<double>(format_->duration) / AV_TIME_BASE;
  }

  // The delivered format follows the first decoded frame, so decode it now.
  while (!shapeKnown_ && !finished_) {
    DecodeMore();
  }
  if (!shapeKnown_) {
    error = decodeErrors > 0
                ? "none of its audio could be decoded (" + std::to_string(decodeErrors) + " errors)"
                : "its audio stream holds no audio";
    if (!readError.empty()) {
      error += "; " + readError;
    }
    return false;
  }
  return true;
}

void AudioDecoder::Impl::ReadPacket() {
  const int code = av_read_frame(format_.get(), packet_.get());
  if (code < 0) {
    if (code != AVERROR_EOF) {
      readError = "reading stopped early: " + ErrorText(code);
    }
    // Drain the frames the decoder still holds.
    avcodec_send_packet(codec_.get(), nullptr);
    draining_ = true;
    return;
  }
  if (packet_->stream_index == streamIndex_) {
    const int sent = avcodec_send_packet(codec_.get(), packet_.get());
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
      ++decodeErrors;
      ++consecutiveFailures_;
    }
  }
  av_packet_unref(packet_.get());
}

void AudioDecoder::Impl::DecodeMore() {
  while (unread_.empty() && !finished_) {
    if (consecutiveFailures_ > kMaxConsecutiveFailures) {
      readError = "the decoder keeps failing; the rest of the stream was skipped";
      FlushConverter();
      finished_ = true;
    } else if (const int code = avcodec_receive_frame(codec_.get(), frame_.get()); code == 0) {
      consecutiveFailures_ = 0;
      Deliver(*frame_);
      av_frame_unref(frame_.get());
    } else if (code == AVERROR(EAGAIN) && !draining_) {
      ReadPacket();
    } else if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
      // The end, or a decoder that asks for input while draining: it has
      // nothing left.
      FlushConverter();
      finished_ = true;
    } else {
      ++decodeErrors;
      ++consecutiveFailures_;
    }
    if (unread_.empty() && !pending_.empty()) {
      unread_ = pending_;
    }
  }
}

bool AudioDecoder::Impl::RebuildConverter(const FrameShape& shape) {
  resampler_.reset();
  const auto format = static_cast<AVSampleFormat>(shape.format);
  const bool keepsRate = static_cast<std::uint32_t>(shape.rate) == info.deliveredRate;
  if (keepsRate && IsSixteenBit(format) && (shape.channels == 1 || shape.channels == 2)) {
    return true;  // copied directly, no resampler
  }
  AVChannelLayout input{};
  if (shape.layoutMask != 0) {
    av_channel_layout_from_mask(&input, shape.layoutMask);
  } else {
    av_channel_layout_default(&input, shape.channels);
  }
  // Two channels of any layout are the left and right of the stereo output;
  // mono stays mono through the resampler and is copied to both channels.
  converterChannels_ = shape.channels == 1 ? 1 : 2;
  if (shape.channels == 2) {
    av_channel_layout_uninit(&input);
    av_channel_layout_default(&input, 2);
  }
  AVChannelLayout output{};
  av_channel_layout_default(&output, converterChannels_);
  SwrContext* raw = nullptr;
  const int code =
      swr_alloc_set_opts2(&raw, &output, AV_SAMPLE_FMT_S16, static_cast<int>(info.deliveredRate),
                          &input, format, shape.rate, 0, nullptr);
  av_channel_layout_uninit(&input);
  av_channel_layout_uninit(&output);
  resampler_.reset(raw);
  if (code < 0 || swr_init(resampler_.get()) < 0) {
    resampler_.reset();
    return false;
  }
  return true;
}

void AudioDecoder::Impl::AppendMonoAsStereo(const std::int16_t* mono, int frames) {
  const std::size_t start = pending_.size();
  pending_.resize(start + 2 * static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    pending_[start + 2 * i] = mono[i];
    pending_[start + 2 * i + 1] = mono[i];
  }
}

void AudioDecoder::Impl::Convert(const std::uint8_t* const* planes, int frames) {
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
      ++decodeErrors;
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

void AudioDecoder::Impl::FlushConverter() {
  if (resampler_) {
    Convert(nullptr, 0);
  }
}

void AudioDecoder::Impl::Deliver(AVFrame& frame) {
  if (frame.nb_samples <= 0 || frame.sample_rate <= 0 || frame.ch_layout.nb_channels <= 0) {
    ++decodeErrors;
    return;
  }
  const FrameShape shape = ShapeOf(frame);
  if (!shapeKnown_) {
    info.inputRate = shape.rate;
    info.inputChannels = shape.channels;
    info.inputLayout = LayoutName(frame.ch_layout);
    const char* formatName = av_get_sample_fmt_name(static_cast<AVSampleFormat>(shape.format));
    info.inputSampleFormat = formatName != nullptr ? formatName : "unknown";
    info.deliveredRate =
        IsDeliverableRate(shape.rate) ? static_cast<std::uint32_t>(shape.rate) : kResampledRate;
    info.resampled = !IsDeliverableRate(shape.rate);
    info.downmixed = shape.channels > 2;
    info.monoDuplicated = shape.channels == 1;
    info.sampleFormatConverted = !IsSixteenBit(static_cast<AVSampleFormat>(shape.format));
  }
  if (!shapeKnown_ || !(shape == shape_)) {
    // Audio decoded so far at the old shape leaves the resampler first.
    FlushConverter();
    if (!RebuildConverter(shape)) {
      ++decodeErrors;
      return;
    }
    shape_ = shape;
    shapeKnown_ = true;
  }

  const int frames = frame.nb_samples;
  if (resampler_) {
    Convert(frame.extended_data, frames);
    return;
  }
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
    const auto* second = reinterpret_cast<const std::int16_t*>(frame.extended_data[1]);
    const std::size_t start = pending_.size();
    pending_.resize(start + 2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      pending_[start + 2 * i] = first[i];
      pending_[start + 2 * i + 1] = second[i];
    }
  }
}

std::size_t AudioDecoder::Impl::Read(std::span<std::int16_t> interleaved) {
  const std::size_t wanted = interleaved.size() / 2;
  std::size_t written = 0;
  while (written < wanted) {
    if (unread_.empty()) {
      pending_.clear();
      DecodeMore();
      if (unread_.empty()) {
        break;  // end of stream
      }
    }
    const std::size_t count = std::min(unread_.size() / 2, wanted - written);
    std::memcpy(interleaved.data() + 2 * written, unread_.data(), count * 2 * sizeof(std::int16_t));
    unread_ = unread_.subspan(2 * count);
    written += count;
  }
  framesDelivered += static_cast<std::int64_t>(written);
  return written;
}

AudioDecoder::AudioDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioDecoder::~AudioDecoder() = default;

std::unique_ptr<AudioDecoder> AudioDecoder::Open(const std::string& path,
                                                 std::optional<int> audioStream,
                                                 std::string& error) {
  auto impl = std::make_unique<Impl>();
  if (!impl->Open(path, audioStream, error)) {
    return nullptr;
  }
  return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(impl)));
}

const AudioStreamInfo& AudioDecoder::Info() const {
  return impl_->info;
}
std::size_t AudioDecoder::Read(std::span<std::int16_t> interleaved) {
  return impl_->Read(interleaved);
}
std::int64_t AudioDecoder::FramesDelivered() const {
  return impl_->framesDelivered;
}
std::int64_t AudioDecoder::DecodeErrors() const {
  return impl_->decodeErrors;
}
const std::string& AudioDecoder::ReadError() const {
  return impl_->readError;
}

}  // namespace tessaly::cut
