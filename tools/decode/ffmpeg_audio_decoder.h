// SPDX-License-Identifier: MIT
// The audio of a recording through FFmpeg's libraries: opens the container,
// picks its audio stream, decodes it (in chunks on several threads where that
// gives the same audio) and converts it to 16-bit stereo. A WAV file of 16-bit
// stereo at 44100 or 48000 Hz is read straight from the file instead, by
// OpenAudio, before any of FFmpeg's libraries is needed.
#pragma once

#include <memory>
#include <optional>

#include "tools/decode/audio_decoder.h"

namespace tessaly::cut {

// With the arguments of AudioDecoder::Open; never the direct reader.
Result<std::unique_ptr<AudioDecoder>> OpenFfmpegDecoder(const InputSource& source,
                                                        std::optional<int> audioStream,
                                                        int decodeThreads);

}  // namespace tessaly::cut
