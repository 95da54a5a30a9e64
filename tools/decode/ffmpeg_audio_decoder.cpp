// SPDX-License-Identifier: MIT
#include "tools/decode/ffmpeg_audio_decoder.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "tools/decode/audio_stream_choice.h"
#include "tools/decode/chunked_decoder.h"
#include "tools/decode/decoder_choice.h"
#include "tools/decode/demuxer_opening.h"
#include "tools/decode/ffmpeg_handles.h"
#include "tools/decode/ffmpeg_text.h"
#include "tools/decode/frame_stamping.h"
#include "tools/decode/hole_fill.h"
#include "tools/decode/packet_padding.h"
#include "tools/decode/stereo_converter.h"
#include "tools/decode/stereo_downmix.h"
#include "tools/decode/video_frame_rate.h"
#include "tools/decode/video_span.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace tessaly::cut {
namespace {

constexpr std::uint32_t kResampledRate = 48000;
// A decoder that fails this many times in a row without producing audio is
// given up on, so no input can keep us looping.
constexpr int kMaxConsecutiveFailures = 10000;

bool IsDeliverableRate(int rate) {
  return rate == 44100 || rate == 48000;
}

// The container's estimate of the stream's length; 0 when it has none.
double DurationSeconds(const AVFormatContext& format, const AVStream& stream) {
  if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
    return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  }
  if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
    return static_cast<double>(format.duration) / AV_TIME_BASE;
  }
  return 0.0;
}

// What the first decoded frame says about the input, and so what is
// delivered and how it is converted.
void DescribeInput(const AVFrame& frame, AudioStreamInfo& info) {
  const FrameShape shape = ShapeOf(frame);
  const auto format = static_cast<AVSampleFormat>(shape.format);
  info.inputRate = shape.rate;
  info.inputChannels = shape.channels;
  info.inputLayout = LayoutName(frame.ch_layout);
  const char* formatName = av_get_sample_fmt_name(format);
  info.inputSampleFormat = formatName != nullptr ? formatName : "unknown";
  info.deliveredRate =
      IsDeliverableRate(shape.rate) ? static_cast<std::uint32_t>(shape.rate) : kResampledRate;
  info.resampled = !IsDeliverableRate(shape.rate);
  info.downmixed = shape.channels > 2;
  if (info.downmixed) {
    info.downmix = StereoDownmix(ChannelsOf(frame.ch_layout)).Describe();
  }
  info.monoDuplicated = shape.channels == 1;
  info.sampleFormatConverted = format != AV_SAMPLE_FMT_S16 && format != AV_SAMPLE_FMT_S16P;
}

class FfmpegAudioDecoder final : public AudioDecoder {
 public:
  Outcome Open(const InputSource& source, std::optional<int> audioStream, int decodeThreads);
  std::size_t Read(std::span<std::int16_t> interleaved) override;

  const AudioStreamInfo& Info() const override { return info_; }
  const PresentationTimeline& Timeline() const override { return timeline_; }
  const std::vector<FilledStretch>& Filled() const override { return filled_; }
  std::int64_t FramesDelivered() const override { return framesDelivered_; }
  bool ReadsStraightFromFile() const override { return false; }
  bool DecodesOnThreadsOfItsOwn() const override { return chunked_ != nullptr; }
  std::int64_t DecodeErrors() const override {
    return chunked_ ? chunked_->DecodeErrors() : decodeErrors_ + converter_.Failures();
  }
  const std::string& ReadError() const override {
    return chunked_ ? chunked_->ReadError() : readError_;
  }

 private:
  // The steps of Open, in order.
  Outcome OpenContainer(const InputSource& source);
  Outcome SelectStream(std::optional<int> audioStream);
  Outcome OpenCodec();
  Outcome DecodeFirstFrame();

  // Decodes until some audio is unread or the stream has ended.
  void DecodeMore();
  void ReadPacket();
  void Deliver(AVFrame& frame);
  void Finish();
  // The chunks hand over to this decoder's one sequential decode.
  void TakeOver(const ChunkedDecoder::Handover& handover);
  // Whether the container's timestamps place the audio (not for a WAV file,
  // whose timeline is its samples).
  bool HasTimestamps() const;
  void StartTimeline();
  void Stamp(const AVFrame& frame);
  // A frame's stamp, its position counted over the decoded audio alone.
  void AddStamp(const FrameStamp& decoded);
  // Read without the fills of holes.
  std::size_t ReadDecoded(std::span<std::int16_t> interleaved);

  AudioStreamInfo info_;
  std::int64_t framesDelivered_ = 0;
  std::int64_t decodeErrors_ = 0;  // of the decoder; the converter counts its own
  std::string readError_;
  PresentationTimeline timeline_{48000};
  std::int64_t framesAccepted_ = 0;  // at the delivered rate, by the sequential decode
  HoleFill fill_;
  std::vector<FilledStretch> filled_;
  std::int64_t decodedRead_ = 0;  // frames of decoded audio read, fills not counted
  bool stampsTaken_ = false;      // the chunks stopped to hand over their stamps

  // Declared first: it outlives format_, whose callback it is.
  std::unique_ptr<OpenDeadline> openDeadline_;
  std::unique_ptr<PieceReader> pieces_;  // outlives format_, which reads from it
  FormatHandle format_;
  CodecHandle codec_;
  FrameHandle frame_;
  PacketHandle packet_;
  const AVCodec* decoder_ = nullptr;
  int streamIndex_ = -1;
  // A WAV file's data chunk ends here, in the stream's time base.
  std::int64_t declaredEnd_ = AV_NOPTS_VALUE;
  bool declaredEndReached_ = false;
  bool draining_ = false;
  bool finished_ = false;
  int consecutiveFailures_ = 0;
  StereoConverter converter_;
  std::unique_ptr<ChunkedDecoder> chunked_;
};

Outcome FfmpegAudioDecoder::Open(const InputSource& source, std::optional<int> audioStream,
                                 int decodeThreads) {
  if (Outcome container = OpenContainer(source); !container) return container;
  if (Outcome chosen = SelectStream(audioStream); !chosen) return chosen;
  if (source.vdr) {
    // VDR counts the frames of its marks at the rate its info file states.
    if (source.vdr->frameRate) {
      info_.videoFrameRate = *source.vdr->frameRate;
      info_.frameRateFromRecordingInfo = true;
    }
    info_.indexFrames = source.vdr->indexFrames;
  }
  if (Outcome opened = OpenCodec(); !opened) return opened;
  if (Outcome first = DecodeFirstFrame(); !first) return first;
  const AVStream& stream = *format_->streams[streamIndex_];
  if (source.wavToEnd) {
    // The header's length is not the file's; the file's size tells.
    const std::int64_t bitRate = stream.codecpar->bit_rate;
    info_.durationSeconds =
        bitRate > 0 ? static_cast<double>(source.fileBytes) * 8.0 / static_cast<double>(bitRate)
                    : 0.0;
  } else if (source.wavFrontToBack && stream.duration != AV_NOPTS_VALUE &&
             format_->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
    // A length from the header itself, not guessed from the file's size.
    declaredEnd_ = (stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0) + stream.duration;
  }
  // The first frame told the shape; the chunks decode the stream afresh from
  // its start, from the file opened again (so not from standard input).
  if (decodeThreads > 1 && !source.localPath.empty() && !source.wavFrontToBack &&
      ChunkedDecoder::DecodesExactlyInChunks(*decoder_, info_.inputRate, info_.deliveredRate)) {
    // Where the chunks cannot be had, the sequential decode reads the stream
    // as well, so the reason goes no further.
    auto opened =
        ChunkedDecoder::Open(source, streamIndex_, *decoder_, info_.deliveredRate, decodeThreads);
    if (opened) {
      chunked_ = std::move(*opened.value);
      chunked_->PauseAtNewChunks();
    }
  }
  return Succeeded();
}

bool FfmpegAudioDecoder::HasTimestamps() const {
  const AVInputFormat* demuxer = format_->iformat;
  return demuxer != nullptr && (demuxer->flags & AVFMT_NOTIMESTAMPS) == 0 &&
         std::string_view(demuxer->name) != "wav";
}

void FfmpegAudioDecoder::StartTimeline() {
  timeline_ = HasTimestamps()
                  ? PresentationTimeline(info_.deliveredRate, ContainerStartSeconds(*format_))
                  : PresentationTimeline(info_.deliveredRate);
}

void FfmpegAudioDecoder::Stamp(const AVFrame& frame) {
  if (const std::optional<FrameStamp> stamp = StampOf(
          frame, format_->streams[streamIndex_]->time_base, info_.deliveredRate, framesAccepted_)) {
    AddStamp(*stamp);
  }
  framesAccepted_ += DeliveredFramesOf(frame, info_.deliveredRate);
}

void FfmpegAudioDecoder::AddStamp(const FrameStamp& decoded) {
  FrameStamp delivered = decoded;
  delivered.position += fill_.Scheduled();
  fill_.Schedule(decoded.position, timeline_.Add(delivered));
}

Outcome FfmpegAudioDecoder::OpenContainer(const InputSource& source) {
  Result<OpenedDemuxer> opened = OpenDemuxer(source);
  if (!opened) return Outcome::Failure(std::move(opened.error));
  openDeadline_ = std::move(opened.value->deadline);
  pieces_ = std::move(opened.value->pieces);
  format_ = std::move(opened.value->format);
  return Succeeded();
}

Outcome FfmpegAudioDecoder::SelectStream(std::optional<int> audioStream) {
  Result<ChosenStream> chosen = ChooseAudioStream(*format_, audioStream);
  if (!chosen) return Outcome::Failure(std::move(chosen.error));
  streamIndex_ = chosen.value->index;
  decoder_ = FastestFaithfulDecoder(chosen.value->decoder);
  info_.streamChoice = chosen.value->reason;
  info_.videoFrameRate = VideoFrameRateOf(*format_);
  if (HasTimestamps()) {
    info_.video = VideoSpanOf(*format_, ContainerStartSeconds(*format_));
  }
  // Only the chosen stream is demuxed: video and other audio are skipped.
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    format_->streams[i]->discard =
        static_cast<int>(i) == streamIndex_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  return Succeeded();
}

Outcome FfmpegAudioDecoder::OpenCodec() {
  const AVStream* stream = format_->streams[streamIndex_];
  codec_.reset(avcodec_alloc_context3(decoder_));
  frame_.reset(av_frame_alloc());
  packet_.reset(av_packet_alloc());
  if (!codec_ || !frame_ || !converter_.Allocated() || !packet_) {
    return Outcome::Failure("out of memory");
  }
  if (const int code = avcodec_parameters_to_context(codec_.get(), stream->codecpar); code < 0) {
    return Outcome::Failure("cannot set up the audio decoder: " + ErrorText(code));
  }
  codec_->pkt_timebase = stream->time_base;
  if (const int code = OpenDecoder(*codec_, *decoder_); code < 0) {
    return Outcome::Failure("cannot open the " + std::string(decoder_->name) +
                            " decoder: " + ErrorText(code));
  }
  info_.streamIndex = streamIndex_;
  info_.codecName = decoder_->name;
  info_.durationSeconds = DurationSeconds(*format_, *stream);
  return Succeeded();
}

// The delivered format follows the first decoded frame, so it is decoded
// before Open returns.
Outcome FfmpegAudioDecoder::DecodeFirstFrame() {
  while (!converter_.ShapeKnown() && !finished_) {
    DecodeMore();
  }
  if (converter_.ShapeKnown()) {
    return Succeeded();
  }
  const std::int64_t errors = DecodeErrors();
  std::string error =
      errors > 0 ? "none of its audio could be decoded (" + std::to_string(errors) + " errors)"
                 : "its audio stream holds no audio";
  if (!readError_.empty()) {
    error += "; " + readError_;
  }
  return Outcome::Failure(std::move(error));
}

void FfmpegAudioDecoder::ReadPacket() {
  // Past its data chunk a WAV demuxer without seeking scans the rest of the
  // file for another one, byte by byte through whatever follows.
  const int code = declaredEndReached_ ? AVERROR_EOF : av_read_frame(format_.get(), packet_.get());
  if (code < 0) {
    if (code != AVERROR_EOF) {
      readError_ = "reading stopped early: " + ErrorText(code);
    }
    // Drain the frames the decoder still holds.
    avcodec_send_packet(codec_.get(), nullptr);
    draining_ = true;
    return;
  }
  if (packet_->stream_index == streamIndex_) {
    declaredEndReached_ = declaredEnd_ != AV_NOPTS_VALUE && packet_->pts != AV_NOPTS_VALUE &&
                          packet_->pts + packet_->duration >= declaredEnd_;
    // Without its padding zeroed, a damaged frame's audio would depend on
    // whichever bytes follow it in the demuxer's buffer.
    const int sent =
        ZeroPadding(*packet_) ? avcodec_send_packet(codec_.get(), packet_.get()) : AVERROR(ENOMEM);
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
      ++decodeErrors_;
      ++consecutiveFailures_;
    }
  }
  av_packet_unref(packet_.get());
}

void FfmpegAudioDecoder::DecodeMore() {
  while (!converter_.HasUnread() && !finished_) {
    if (consecutiveFailures_ > kMaxConsecutiveFailures) {
      readError_ = "the decoder keeps failing; the rest of the stream was skipped";
      Finish();
    } else if (const int code = avcodec_receive_frame(codec_.get(), frame_.get()); code == 0) {
      consecutiveFailures_ = 0;
      Deliver(*frame_);
      av_frame_unref(frame_.get());
    } else if (code == AVERROR(EAGAIN) && !draining_) {
      ReadPacket();
    } else if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
      // The end, or a decoder that asks for input while draining: it has
      // nothing left.
      Finish();
    } else {
      ++decodeErrors_;
      ++consecutiveFailures_;
    }
  }
}

void FfmpegAudioDecoder::Deliver(AVFrame& frame) {
  if (frame.nb_samples <= 0 || frame.sample_rate <= 0 || frame.ch_layout.nb_channels <= 0) {
    ++decodeErrors_;
    return;
  }
  if (!converter_.ShapeKnown()) {
    DescribeInput(frame, info_);
    StartTimeline();
  }
  Stamp(frame);
  converter_.Accept(frame, info_.deliveredRate);
}

void FfmpegAudioDecoder::Finish() {
  converter_.Flush();
  finished_ = true;
}

void FfmpegAudioDecoder::TakeOver(const ChunkedDecoder::Handover& handover) {
  chunked_.reset();
  // This decoder has decoded only the first frame so far; it goes on through
  // the whole stream, which alone restores the state damage leans on, and
  // throws away the audio the chunks delivered.
  std::array<std::int16_t, 2 * 4096> discarded{};
  std::int64_t toSkip = handover.frames;
  while (toSkip > 0) {
    if (!converter_.HasUnread()) {
      DecodeMore();
      if (!converter_.HasUnread()) {
        break;
      }
    }
    const auto frames = static_cast<std::size_t>(
        std::min<std::int64_t>(toSkip, static_cast<std::int64_t>(discarded.size() / 2)));
    toSkip -= static_cast<std::int64_t>(converter_.TakeFrames(discarded.data(), frames));
  }
}

std::size_t FfmpegAudioDecoder::Read(std::span<std::int16_t> interleaved) {
  const std::size_t wanted = interleaved.size() / 2;
  std::size_t written = 0;
  while (written < wanted) {
    const std::span<std::int16_t> rest = interleaved.subspan(2 * written);
    if (fill_.Due(decodedRead_)) {
      const std::int64_t at = framesDelivered_ + static_cast<std::int64_t>(written);
      const auto frames = static_cast<std::int64_t>(fill_.Emit(rest));
      if (!filled_.empty() && filled_.back().position + filled_.back().frames == at) {
        filled_.back().frames += frames;
      } else {
        filled_.push_back({at, frames});
      }
      written += static_cast<std::size_t>(frames);
      continue;
    }
    // Decoded audio up to the next hole, no further.
    std::size_t limit = wanted - written;
    if (const std::int64_t before = fill_.FramesBeforeNext(decodedRead_); before > 0) {
      limit = std::min(limit, static_cast<std::size_t>(before));
    }
    const std::size_t frames = ReadDecoded(rest.first(2 * limit));
    if (frames == 0) {
      // A hole was found just now, or a chunk's stamps came before its audio.
      if (fill_.Due(decodedRead_) || std::exchange(stampsTaken_, false)) continue;
      break;
    }
    fill_.Remember(rest.first(2 * frames));
    decodedRead_ += static_cast<std::int64_t>(frames);
    written += frames;
  }
  framesDelivered_ += static_cast<std::int64_t>(written);
  return written;
}

std::size_t FfmpegAudioDecoder::ReadDecoded(std::span<std::int16_t> interleaved) {
  if (chunked_) {
    const std::size_t frames = chunked_->Read(interleaved);
    if (chunked_->StampsWaiting()) {
      for (const FrameStamp& stamp : chunked_->TakeStamps()) {
        AddStamp(stamp);
      }
      stampsTaken_ = frames == 0;
    }
    if (frames > 0 || stampsTaken_) {
      return frames;
    }
    const std::optional<ChunkedDecoder::Handover> handover = chunked_->HandedOver();
    if (!handover) {
      return 0;
    }
    TakeOver(*handover);
  }
  const std::size_t wanted = interleaved.size() / 2;
  std::size_t written = 0;
  while (written < wanted) {
    if (!converter_.HasUnread()) {
      const std::int64_t scheduled = fill_.Scheduled();
      DecodeMore();
      if (!converter_.HasUnread()) {
        break;  // end of stream
      }
      if (fill_.Scheduled() != scheduled) {
        break;  // a hole before this frame: the fill goes first
      }
    }
    written += converter_.TakeFrames(interleaved.data() + 2 * written, wanted - written);
  }
  return written;
}

}  // namespace

Result<std::unique_ptr<AudioDecoder>> OpenFfmpegDecoder(const InputSource& source,
                                                        std::optional<int> audioStream,
                                                        int decodeThreads) {
  using Opening = Result<std::unique_ptr<AudioDecoder>>;
  auto decoder = std::make_unique<FfmpegAudioDecoder>();
  if (Outcome opened = decoder->Open(source, audioStream, decodeThreads); !opened) {
    return Opening::Failure(std::move(opened.error));
  }
  return Opening::Success(std::move(decoder));
}

Result<std::unique_ptr<AudioDecoder>> AudioDecoder::Open(const std::string& name,
                                                         std::optional<int> audioStream,
                                                         int decodeThreads) {
  return Open(LocalInputSource(name), audioStream, decodeThreads);
}

Result<std::unique_ptr<AudioDecoder>> AudioDecoder::Open(const InputSource& source,
                                                         std::optional<int> audioStream,
                                                         int decodeThreads) {
  return OpenAudio(source, audioStream, decodeThreads, OpenFfmpegDecoder);
}

}  // namespace tessaly::cut
