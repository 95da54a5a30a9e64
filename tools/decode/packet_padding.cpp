// SPDX-License-Identifier: MIT
#include "tools/decode/packet_padding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavcodec/defs.h>
}

namespace tessaly::cut {
namespace {

bool PaddingIsZero(const AVPacket& packet) {
  const std::uint8_t* padding = packet.data + packet.size;
  return std::all_of(padding, padding + AV_INPUT_BUFFER_PADDING_SIZE,
                     [](std::uint8_t byte) { return byte == 0; });
}

// The buffer holds the padding behind the data, and no other packet sees it.
bool PaddingIsOwn(const AVPacket& packet) {
  return packet.buf != nullptr && av_buffer_is_writable(packet.buf) != 0 &&
         packet.data >= packet.buf->data &&
         packet.data + packet.size + AV_INPUT_BUFFER_PADDING_SIZE <=
             packet.buf->data + packet.buf->size;
}

}  // namespace

bool ZeroPadding(AVPacket& packet) {
  if (packet.data == nullptr || packet.size < 0) return true;
  // Demuxers own every packet's buffer with its padding (libavformat pads
  // them all), so reading the padding is safe; it is usually zero already.
  if (packet.buf != nullptr && PaddingIsZero(packet)) return true;
  if (!PaddingIsOwn(packet)) {
    AVBufferRef* copy = av_buffer_alloc(packet.size + AV_INPUT_BUFFER_PADDING_SIZE);
    if (copy == nullptr) return false;
    if (packet.size > 0)
      std::memcpy(copy->data, packet.data, static_cast<std::size_t>(packet.size));
    av_buffer_unref(&packet.buf);
    packet.buf = copy;
    packet.data = copy->data;
  }
  std::memset(packet.data + packet.size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  return true;
}

}  // namespace tessaly::cut
