#include "tools/tessaly-cut/audio_stream_choice.h"

namespace tessaly::cut {
namespace {

std::optional<ChosenStream> RequestedStream(const AVFormatContext& format, int requested,
                                            std::string& error) {
  if (requested >= static_cast<int>(format.nb_streams)) {
    error = "there is no stream " + std::to_string(requested) + " (the file has " +
            std::to_string(format.nb_streams) + ")";
    return std::nullopt;
  }
  const AVStream* stream = format.streams[requested];
  if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
    error = "stream " + std::to_string(requested) + " is not an audio stream";
    return std::nullopt;
  }
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (decoder == nullptr) {
    error = "no decoder for the audio codec " +
            std::string(avcodec_get_name(stream->codecpar->codec_id));
    return std::nullopt;
  }
  return ChosenStream{requested, decoder};
}

std::optional<ChosenStream> BestStream(AVFormatContext& format, std::string& error) {
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(&format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (index == AVERROR_STREAM_NOT_FOUND) {
    error = "no audio stream";
    return std::nullopt;
  }
  if (index < 0) {
    error = "no decoder for its audio stream";
    return std::nullopt;
  }
  return ChosenStream{index, decoder};
}

}  // namespace

std::optional<ChosenStream> ChooseAudioStream(AVFormatContext& format, std::optional<int> requested,
                                              std::string& error) {
  return requested ? RequestedStream(format, *requested, error) : BestStream(format, error);
}

}  // namespace tessaly::cut
