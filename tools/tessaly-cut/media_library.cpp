// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/media_library.h"

namespace tessaly::cut {

Result<std::unique_ptr<AudioDecoder>> OpenAudio(const InputSource& source,
                                                std::optional<int> audioStream, int decodeThreads,
                                                const MediaLibrary& media) {
  return OpenAudio(source, audioStream, decodeThreads,
                   [&media](const InputSource& opened, std::optional<int> stream, int threads) {
                     return media.OpenDecoder(opened, stream, threads);
                   });
}

}  // namespace tessaly::cut
