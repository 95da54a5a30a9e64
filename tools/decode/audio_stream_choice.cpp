// SPDX-License-Identifier: MIT
#include "tools/decode/audio_stream_choice.h"

#include <algorithm>

#include "tools/decode/audio_stream_ranking.h"
#include "tools/decode/ffmpeg_text.h"

namespace tessaly::cut {
namespace {

using Choice = Result<ChosenStream>;

Choice RequestedStream(const AVFormatContext& format, int requested) {
  if (requested >= static_cast<int>(format.nb_streams)) {
    return Choice::Failure("there is no stream " + std::to_string(requested) + " (the file has " +
                           std::to_string(format.nb_streams) + ")");
  }
  const AVStream* stream = format.streams[requested];
  if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
    return Choice::Failure("stream " + std::to_string(requested) + " is not an audio stream");
  }
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (decoder == nullptr) {
    return Choice::Failure("no decoder for the audio codec " +
                           std::string(avcodec_get_name(stream->codecpar->codec_id)));
  }
  return Choice::Success(
      ChosenStream{requested, decoder,
                   "audio stream #" + std::to_string(requested) + " chosen by --audio-stream"});
}

// FFmpeg's best audio stream among `indices`: the other audio streams are
// hidden from av_find_best_stream for the moment of the call.
int FfmpegChoiceAmong(AVFormatContext& format, const std::vector<int>& indices) {
  std::vector<AVCodecParameters*> hidden;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    AVCodecParameters* parameters = format.streams[i]->codecpar;
    if (parameters->codec_type == AVMEDIA_TYPE_AUDIO &&
        std::find(indices.begin(), indices.end(), static_cast<int>(i)) == indices.end()) {
      parameters->codec_type = AVMEDIA_TYPE_UNKNOWN;
      hidden.push_back(parameters);
    }
  }
  const AVCodec* decoder = nullptr;
  const int best = av_find_best_stream(&format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  for (AVCodecParameters* parameters : hidden) {
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
  }
  return best;
}

// The audio streams FFmpeg could pick: with a decoder, channels and a rate.
std::vector<AudioStreamCandidate> Candidates(const AVFormatContext& format, bool& anyAudio) {
  std::vector<AudioStreamCandidate> candidates;
  anyAudio = false;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVCodecParameters& parameters = *format.streams[i]->codecpar;
    if (parameters.codec_type != AVMEDIA_TYPE_AUDIO) {
      continue;
    }
    anyAudio = true;
    if (avcodec_find_decoder(parameters.codec_id) == nullptr ||
        parameters.ch_layout.nb_channels <= 0 || parameters.sample_rate <= 0) {
      continue;
    }
    candidates.push_back({static_cast<int>(i), avcodec_get_name(parameters.codec_id),
                          LayoutName(parameters.ch_layout), parameters.ch_layout.nb_channels,
                          parameters.sample_rate});
  }
  return candidates;
}

// An audio stream with a decoder whose format the opening did not find (none
// of the frames read decoded): decoding it tells whether any of it is audio,
// and if not, why.
std::optional<ChosenStream> StreamOfUnknownFormat(const AVFormatContext& format) {
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVCodecParameters& parameters = *format.streams[i]->codecpar;
    const AVCodec* decoder = parameters.codec_type == AVMEDIA_TYPE_AUDIO
                                 ? avcodec_find_decoder(parameters.codec_id)
                                 : nullptr;
    if (decoder != nullptr) {
      return ChosenStream{static_cast<int>(i), decoder,
                          "audio stream #" + std::to_string(i) +
                              ", the only one with a decoder, its format not yet known"};
    }
  }
  return std::nullopt;
}

Choice BestStream(AVFormatContext& format) {
  bool anyAudio = false;
  const std::vector<AudioStreamCandidate> candidates = Candidates(format, anyAudio);
  const std::optional<AudioStreamChoice> choice = RankAudioStreams(
      candidates,
      [&format](const std::vector<int>& indices) { return FfmpegChoiceAmong(format, indices); });
  if (!choice) {
    if (std::optional<ChosenStream> unknown = StreamOfUnknownFormat(format)) {
      return Choice::Success(std::move(*unknown));
    }
    return Choice::Failure(anyAudio ? "no decoder for its audio stream" : "no audio stream");
  }
  const AVCodec* decoder = avcodec_find_decoder(format.streams[choice->index]->codecpar->codec_id);
  return Choice::Success(ChosenStream{choice->index, decoder, choice->reason});
}

}  // namespace

Result<ChosenStream> ChooseAudioStream(AVFormatContext& format, std::optional<int> requested) {
  return requested ? RequestedStream(format, *requested) : BestStream(format);
}

}  // namespace tessaly::cut
