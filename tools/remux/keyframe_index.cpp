// SPDX-License-Identifier: MIT
#include "tools/remux/keyframe_index.h"

#include <algorithm>

#include "tools/decode/demuxer_opening.h"
#include "tools/decode/ffmpeg_text.h"

namespace tessaly::cut::remux {
namespace {

int VideoStreamOf(const AVFormatContext& format) {
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVStream& stream = *format.streams[i];
    if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

Result<KeyframeIndex> IndexKeyframes(const std::string& input) {
  using Indexed = Result<KeyframeIndex>;
  Result<OpenedDemuxer> opened = OpenDemuxer(LocalInputSource(input));
  if (!opened) {
    return Indexed::Failure(opened.error);
  }
  AVFormatContext& format = *opened.value->format;
  const double start = format.start_time == AV_NOPTS_VALUE
                           ? 0.0
                           : static_cast<double>(format.start_time) / AV_TIME_BASE;
  const int video = VideoStreamOf(format);
  KeyframeIndex index;
  index.hasVideo = video >= 0;
  PacketHandle packet(av_packet_alloc());
  if (!packet) {
    return Indexed::Failure("out of memory");
  }
  while (true) {
    const int read = av_read_frame(&format, packet.get());
    if (read == AVERROR_EOF) {
      break;
    }
    if (read < 0) {
      return Indexed::Failure("cannot read: " + ErrorText(read));
    }
    const AVStream& stream = *format.streams[packet->stream_index];
    const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (stamp != AV_NOPTS_VALUE) {
      const double tick = av_q2d(stream.time_base);
      const double seconds = static_cast<double>(stamp) * tick - start;
      index.endSeconds =
          std::max(index.endSeconds, seconds + static_cast<double>(packet->duration) * tick);
      if (packet->stream_index == video && (packet->flags & AV_PKT_FLAG_KEY) != 0) {
        index.keyframes.push_back(seconds);
      }
    }
    av_packet_unref(packet.get());
  }
  // Key packets come in decoding order, which with reordered frames is not
  // quite their order on screen.
  std::sort(index.keyframes.begin(), index.keyframes.end());
  return Indexed::Success(std::move(index));
}

}  // namespace tessaly::cut::remux
