// SPDX-License-Identifier: MIT
#include "tools/remux/stream_copy_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "tools/decode/demuxer_opening.h"
#include "tools/decode/ffmpeg_text.h"

namespace tessaly::cut::remux {
namespace {

struct OutputCloser {
  void operator()(AVFormatContext* context) const {
    if (context->pb != nullptr) {
      avio_closep(&context->pb);
    }
    avformat_free_context(context);
  }
};
using OutputHandle = std::unique_ptr<AVFormatContext, OutputCloser>;

std::string Why(const std::string& what, int code) {
  return what + ": " + ErrorText(code);
}

std::string StreamName(const AVStream& stream) {
  std::string name = std::to_string(stream.index);
  name.insert(name.begin(), '#');
  return name.append(" (").append(avcodec_get_name(stream.codecpar->codec_id)).append(")");
}

// Whether `muxer` can hold `stream` as it is. Muxers that keep no list of
// what they hold are tried; a refusal then comes from writing the header.
bool Holds(const AVOutputFormat& muxer, const AVStream& stream) {
  const AVCodecParameters& codec = *stream.codecpar;
  if (codec.codec_id == AV_CODEC_ID_NONE) {
    return false;
  }
  const int answer = avformat_query_codec(&muxer, codec.codec_id, FF_COMPLIANCE_NORMAL);
  if (answer == 0) {
    return false;
  }
  // Data streams (a transport stream's SCAN and EPG tables, timed ID3)
  // only where the container is known to take them.
  return codec.codec_type != AVMEDIA_TYPE_DATA || answer > 0;
}

bool IsVideo(const AVStream& stream) {
  return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
         (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
}

// The recording's tags, and those of its first programme (a transport
// stream's service name and provider), which the new file keeps.
void CopyMetadata(const AVFormatContext& input, AVFormatContext& output) {
  av_dict_copy(&output.metadata, input.metadata, 0);
  if (input.nb_programs > 0) {
    av_dict_copy(&output.metadata, input.programs[0]->metadata, AV_DICT_DONT_OVERWRITE);
  }
}

Outcome AddChapters(const std::vector<RemuxChapter>& chapters, AVFormatContext& output) {
  if (chapters.empty()) {
    return Succeeded();
  }
  output.chapters = static_cast<AVChapter**>(av_calloc(chapters.size(), sizeof(AVChapter*)));
  if (output.chapters == nullptr) {
    return Outcome::Failure("out of memory");
  }
  for (const RemuxChapter& chapter : chapters) {
    auto* made = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (made == nullptr) {
      return Outcome::Failure("out of memory");
    }
    output.chapters[output.nb_chapters] = made;
    made->id = output.nb_chapters++;
    made->time_base = AVRational{1, 1000};
    made->start = std::llround(chapter.start * 1000.0);
    made->end = std::llround(chapter.end * 1000.0);
    av_dict_set(&made->metadata, "title", chapter.title.c_str(), 0);
  }
  return Succeeded();
}

// Where each packet of the input goes: which kept part it belongs to, and
// how far its timestamps move.
class PacketRouting {
 public:
  PacketRouting(const StreamCopyRequest& request, double fileStart, unsigned streams)
      : kept_(request.kept), fileStart_(fileStart), lastKey_(streams, kNoTime) {
    // The first part also takes what comes before the timeline's zero
    // (an encoder's priming samples), the last what follows the end.
    if (!kept_.empty()) {
      if (kept_.front().start <= 0.0) {
        kept_.front().start = -std::numeric_limits<double>::infinity();
      }
      if (request.keptRunsToTheEnd) {
        kept_.back().end = std::numeric_limits<double>::infinity();
      }
    }
    double written = 0.0;
    for (const TimeSpan& part : request.kept) {
      shift_.push_back(std::max(part.start, 0.0) - written);
      written += part.end - std::max(part.start, 0.0);
    }
  }

  // The part `packet` is kept in, or -1. A video packet is kept only with
  // the keyframe it depends on: frames shown before a part's first
  // keyframe but decoded after it belong to the previous, cut-off group.
  int PartOf(const AVPacket& packet, const AVStream& stream) {
    const std::int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (stamp == AV_NOPTS_VALUE) {
      return -1;
    }
    const double seconds = static_cast<double>(stamp) * av_q2d(stream.time_base) - fileStart_;
    if ((packet.flags & AV_PKT_FLAG_KEY) != 0 || !IsVideo(stream)) {
      lastKey_[stream.index] = seconds;
    }
    const int part = PartAt(seconds);
    if (part < 0 || PartAt(lastKey_[stream.index]) != part) {
      return -1;
    }
    return part;
  }

  // The seconds every timestamp of part `part` moves back by.
  double ShiftOf(int part) const { return shift_[static_cast<std::size_t>(part)]; }

 private:
  static constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();

  int PartAt(double seconds) const {
    if (std::isnan(seconds)) {
      return -1;
    }
    const auto after =
        std::upper_bound(kept_.begin(), kept_.end(), seconds,
                         [](double time, const TimeSpan& part) { return time < part.start; });
    if (after == kept_.begin() || seconds >= (after - 1)->end) {
      return -1;
    }
    return static_cast<int>(after - kept_.begin() - 1);
  }

  std::vector<TimeSpan> kept_;
  std::vector<double> shift_;
  double fileStart_;
  std::vector<double> lastKey_;
};

class StreamCopy {
 public:
  explicit StreamCopy(const StreamCopyRequest& request) : request_(request) {}

  Result<StreamCopySummary> Run() {
    using Copied = Result<StreamCopySummary>;
    Result<OpenedDemuxer> opened = OpenDemuxer(LocalInputSource(request_.input));
    if (!opened) {
      return Copied::Failure(opened.error);
    }
    input_ = std::move(opened.value->format);
    deadline_ = std::move(opened.value->deadline);
    if (Outcome prepared = PrepareOutput(); !prepared) {
      return Copied::Failure(prepared.error);
    }
    if (Outcome copied = CopyPackets(); !copied) {
      return Copied::Failure(copied.error);
    }
    return Copied::Success(summary_);
  }

 private:
  Outcome PrepareOutput() {
    AVFormatContext* made = nullptr;
    const int allocated =
        avformat_alloc_output_context2(&made, nullptr, request_.muxer.c_str(), nullptr);
    if (allocated < 0 || made == nullptr) {
      return Outcome::Failure(Why("cannot write a " + request_.muxer + " file", allocated));
    }
    output_.reset(made);
    map_.assign(input_->nb_streams, -1);
    for (unsigned i = 0; i < input_->nb_streams; ++i) {
      const AVStream& from = *input_->streams[i];
      if (!Holds(*output_->oformat, from)) {
        summary_.leftOut.push_back(StreamName(from));
        continue;
      }
      AVStream* to = avformat_new_stream(output_.get(), nullptr);
      if (to == nullptr || avcodec_parameters_copy(to->codecpar, from.codecpar) < 0) {
        return Outcome::Failure("out of memory");
      }
      // The input's codec tag may mean something else in another container.
      to->codecpar->codec_tag = 0;
      to->time_base = from.time_base;
      to->disposition = from.disposition;
      to->avg_frame_rate = from.avg_frame_rate;
      to->r_frame_rate = from.r_frame_rate;
      to->sample_aspect_ratio = from.sample_aspect_ratio;
      av_dict_copy(&to->metadata, from.metadata, 0);
      map_[i] = to->index;
      ++summary_.streamsCopied;
    }
    if (summary_.streamsCopied == 0) {
      return Outcome::Failure("a " + request_.muxer + " file can hold none of its streams");
    }
    CopyMetadata(*input_, *output_);
    if (Outcome chapters = AddChapters(request_.chapters, *output_); !chapters) {
      return chapters;
    }
    // "file:" and a whitelist of "file" alone: the name is a local file,
    // whatever it looks like.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int openedFile = avio_open2(&output_->pb, ("file:" + request_.output).c_str(),
                                      AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (openedFile < 0) {
      return Outcome::Failure(Why("cannot create " + request_.output, openedFile));
    }
    if (const int header = avformat_write_header(output_.get(), nullptr); header < 0) {
      return Outcome::Failure(Why("cannot write a " + request_.muxer + " file", header));
    }
    return Succeeded();
  }

  Outcome CopyPackets() {
    const double fileStart = input_->start_time == AV_NOPTS_VALUE
                                 ? 0.0
                                 : static_cast<double>(input_->start_time) / AV_TIME_BASE;
    PacketRouting routing(request_, fileStart, input_->nb_streams);
    std::vector<std::int64_t> lastDts(input_->nb_streams, AV_NOPTS_VALUE);
    PacketHandle packet(av_packet_alloc());
    if (!packet) {
      return Outcome::Failure("out of memory");
    }
    while (true) {
      const int read = av_read_frame(input_.get(), packet.get());
      if (read == AVERROR_EOF) {
        break;
      }
      if (read < 0) {
        return Outcome::Failure(Why("cannot read " + request_.input, read));
      }
      const int target = map_[static_cast<std::size_t>(packet->stream_index)];
      const AVStream& from = *input_->streams[packet->stream_index];
      const int part = target < 0 ? -1 : routing.PartOf(*packet, from);
      if (part < 0) {
        av_packet_unref(packet.get());
        continue;
      }
      // The new recording starts at zero and its parts follow each other.
      const std::int64_t shift =
          av_rescale_q(std::llround((fileStart + routing.ShiftOf(part)) * AV_TIME_BASE),
                       AVRational{1, AV_TIME_BASE}, from.time_base);
      if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
      if (packet->dts != AV_NOPTS_VALUE) packet->dts -= shift;
      // A sound packet that straddles a cut can reach back over the start
      // of the next part; muxers take decoding times only going forward.
      std::int64_t& last = lastDts[static_cast<std::size_t>(packet->stream_index)];
      if (packet->dts != AV_NOPTS_VALUE && last != AV_NOPTS_VALUE && packet->dts <= last) {
        av_packet_unref(packet.get());
        continue;
      }
      if (packet->dts != AV_NOPTS_VALUE) last = packet->dts;
      AVStream& to = *output_->streams[target];
      av_packet_rescale_ts(packet.get(), from.time_base, to.time_base);
      packet->stream_index = target;
      packet->pos = -1;
      if (const int written = av_interleaved_write_frame(output_.get(), packet.get());
          written < 0) {
        return Outcome::Failure(Why("cannot write " + request_.output, written));
      }
    }
    if (const int trailer = av_write_trailer(output_.get()); trailer < 0) {
      return Outcome::Failure(Why("cannot write " + request_.output, trailer));
    }
    if (const int closed = avio_closep(&output_->pb); closed < 0) {
      return Outcome::Failure(Why("cannot write " + request_.output, closed));
    }
    return Succeeded();
  }

  const StreamCopyRequest& request_;
  std::unique_ptr<OpenDeadline> deadline_;  // outlives the input's context
  FormatHandle input_;
  OutputHandle output_;
  std::vector<int> map_;  // the output stream of each input stream, or -1
  StreamCopySummary summary_;
};

}  // namespace

Result<StreamCopySummary> CopyStreams(const StreamCopyRequest& request) {
  return StreamCopy(request).Run();
}

}  // namespace tessaly::cut::remux
