// SPDX-License-Identifier: MIT
#include "tests/tools/media_events.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tessaly::test {
namespace {

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
struct DecoderFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using Decoder = std::unique_ptr<AVCodecContext, DecoderFreer>;

Input Open(const std::filesystem::path& path) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, ("file:" + path.string()).c_str(), nullptr, nullptr) < 0) {
    return nullptr;
  }
  Input input(raw);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) {
    return nullptr;
  }
  return input;
}

double StartOf(const AVFormatContext& input) {
  return input.start_time == AV_NOPTS_VALUE ? 0.0
                                            : static_cast<double>(input.start_time) / AV_TIME_BASE;
}

// Decodes stream `index` of `input`, handing each frame and its time in
// seconds from the file's start to `take`.
void DecodeStream(AVFormatContext& input, int index,
                  const std::function<void(const AVFrame&, double)>& take) {
  const AVStream& stream = *input.streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (codec == nullptr) {
    return;
  }
  Decoder decoder(avcodec_alloc_context3(codec));
  avcodec_parameters_to_context(decoder.get(), stream.codecpar);
  decoder->pkt_timebase = stream.time_base;
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    return;
  }
  const double start = StartOf(input);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const auto drain = [&] {
    while (avcodec_receive_frame(decoder.get(), frame) == 0) {
      const std::int64_t stamp = frame->best_effort_timestamp;
      if (stamp != AV_NOPTS_VALUE) {
        take(*frame, static_cast<double>(stamp) * av_q2d(stream.time_base) - start);
      }
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(&input, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet) >= 0) {
      drain();
    }
    av_packet_unref(packet);
  }
  avcodec_send_packet(decoder.get(), nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&packet);
}

int NthStream(const AVFormatContext& input, AVMediaType type, int nth) {
  for (unsigned i = 0; i < input.nb_streams; ++i) {
    if (input.streams[i]->codecpar->codec_type == type && nth-- == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// One sample of channel 0 of `frame` at `n`, from -1 to 1.
double SampleAt(const AVFrame& frame, int n) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const int channels = frame.ch_layout.nb_channels;
  const int at = planar ? n : n * channels;
  const std::uint8_t* data = frame.extended_data[0];
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_S16:
      return reinterpret_cast<const std::int16_t*>(data)[at] / 32768.0;
    case AV_SAMPLE_FMT_S32:
      return reinterpret_cast<const std::int32_t*>(data)[at] / 2147483648.0;
    case AV_SAMPLE_FMT_FLT:
      return reinterpret_cast<const float*>(data)[at];
    case AV_SAMPLE_FMT_DBL:
      return reinterpret_cast<const double*>(data)[at];
    default:
      return 0.0;
  }
}

}  // namespace

MediaStreamKinds StreamKindsOf(const std::filesystem::path& path) {
  MediaStreamKinds kinds;
  const Input input = Open(path);
  if (!input) {
    return kinds;
  }
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    switch (input->streams[i]->codecpar->codec_type) {
      case AVMEDIA_TYPE_VIDEO:
        ++kinds.video;
        break;
      case AVMEDIA_TYPE_AUDIO:
        ++kinds.audio;
        break;
      case AVMEDIA_TYPE_SUBTITLE:
        ++kinds.subtitle;
        break;
      default:
        ++kinds.other;
    }
  }
  return kinds;
}

double DurationOf(const std::filesystem::path& path) {
  const Input input = Open(path);
  if (!input || input->duration == AV_NOPTS_VALUE) {
    return -1.0;
  }
  return static_cast<double>(input->duration) / AV_TIME_BASE;
}

std::vector<double> FlashTimes(const std::filesystem::path& path) {
  std::vector<double> flashes;
  const Input input = Open(path);
  const int video = input ? NthStream(*input, AVMEDIA_TYPE_VIDEO, 0) : -1;
  if (video < 0) {
    return flashes;
  }
  DecodeStream(*input, video, [&](const AVFrame& frame, double seconds) {
    // The luma plane of any planar YUV picture.
    std::int64_t sum = 0;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        sum += frame.data[0][y * frame.linesize[0] + x];
      }
    }
    if (sum > static_cast<std::int64_t>(frame.width) * frame.height * 128) {
      flashes.push_back(seconds);
    }
  });
  return flashes;
}

std::vector<double> BeepTimes(const std::filesystem::path& path, int audioStream,
                              double quietSeconds) {
  std::vector<double> beeps;
  const Input input = Open(path);
  const int audio = input ? NthStream(*input, AVMEDIA_TYPE_AUDIO, audioStream) : -1;
  if (audio < 0) {
    return beeps;
  }
  double quietSince = -1e9;
  bool quiet = false;
  DecodeStream(*input, audio, [&](const AVFrame& frame, double seconds) {
    for (int n = 0; n < frame.nb_samples; ++n) {
      const double at = seconds + static_cast<double>(n) / frame.sample_rate;
      const double level = std::abs(SampleAt(frame, n));
      if (level > 0.5) {
        if (quiet && at - quietSince >= quietSeconds) {
          beeps.push_back(at);
        }
        quiet = false;
      } else if (level < 0.1) {
        if (!quiet) {
          quietSince = at;
        }
        quiet = true;
      }
    }
  });
  return beeps;
}

std::vector<ChapterMark> ChaptersOf(const std::filesystem::path& path) {
  std::vector<ChapterMark> chapters;
  const Input input = Open(path);
  if (!input) {
    return chapters;
  }
  for (unsigned i = 0; i < input->nb_chapters; ++i) {
    const AVChapter& chapter = *input->chapters[i];
    const AVDictionaryEntry* title = av_dict_get(chapter.metadata, "title", nullptr, 0);
    chapters.push_back(
        {static_cast<double>(chapter.start) * av_q2d(chapter.time_base) - StartOf(*input),
         title != nullptr ? title->value : ""});
  }
  return chapters;
}

std::string TagOf(const std::filesystem::path& path, const std::string& key) {
  const Input input = Open(path);
  if (!input) {
    return {};
  }
  if (const AVDictionaryEntry* tag = av_dict_get(input->metadata, key.c_str(), nullptr, 0)) {
    return tag->value;
  }
  if (input->nb_programs > 0) {
    if (const AVDictionaryEntry* tag =
            av_dict_get(input->programs[0]->metadata, key.c_str(), nullptr, 0)) {
      return tag->value;
    }
  }
  return {};
}

}  // namespace tessaly::test
