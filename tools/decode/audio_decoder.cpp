// SPDX-License-Identifier: MIT
#include "tools/decode/audio_decoder.h"

#include "tools/decode/wav_direct_reader.h"

namespace tessaly::cut {

Result<std::unique_ptr<AudioDecoder>> OpenAudio(const InputSource& source,
                                                std::optional<int> audioStream, int decodeThreads,
                                                const FfmpegDecoderOpening& throughFfmpeg) {
  // A stream asked for by its index is found by the demuxer, which numbers
  // the streams.
  if (!audioStream) {
    if (std::unique_ptr<WavDirectReader> direct = WavDirectReader::TryOpen(source)) {
      return Result<std::unique_ptr<AudioDecoder>>::Success(std::move(direct));
    }
  }
  return throughFfmpeg(source, audioStream, decodeThreads);
}

}  // namespace tessaly::cut
