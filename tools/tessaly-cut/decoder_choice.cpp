#include "tools/tessaly-cut/decoder_choice.h"

namespace tessaly::cut {

const AVCodec* FastestFaithfulDecoder(const AVCodec* standard) {
  if (standard == nullptr) return nullptr;
  const char* preferred = nullptr;
  switch (standard->id) {
    case AV_CODEC_ID_MP1:
      preferred = "mp1float";
      break;
    case AV_CODEC_ID_MP2:
      preferred = "mp2float";
      break;
    case AV_CODEC_ID_MP3:
      preferred = "mp3float";
      break;
    default:
      return standard;
  }
  const AVCodec* decoder = avcodec_find_decoder_by_name(preferred);
  return decoder != nullptr && decoder->id == standard->id ? decoder : standard;
}

}  // namespace tessaly::cut
