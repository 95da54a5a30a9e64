// SPDX-License-Identifier: MIT
#include "tools/decode/decoder_choice.h"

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

namespace tessaly::cut {

int OpenDecoder(AVCodecContext& codec, const AVCodec& decoder) {
  AVDictionary* options = nullptr;
  if (decoder.id == AV_CODEC_ID_AC3) av_dict_set(&options, "cons_noisegen", "1", 0);
  const int code = avcodec_open2(&codec, &decoder, &options);
  av_dict_free(&options);
  return code;
}

}  // namespace tessaly::cut
