// SPDX-License-Identifier: MIT
// The zeroed padding FFmpeg asks for behind every packet's data.
//
// A decoder's bit reader may read past the end of a damaged frame into the
// padding. The demuxer leaves there whatever follows in the buffer the packet
// shares (the next frame of a raw MPEG audio stream, say), so a damaged frame
// decoded from the demuxer's packet and the same frame decoded from a copy
// would differ. Every packet a decoder is given is made to end in zeros, so
// the audio depends on the packet's own bytes alone.
#pragma once

extern "C" {
#include <libavcodec/packet.h>
}

namespace tessaly::cut {

// Makes the AV_INPUT_BUFFER_PADDING_SIZE bytes after `packet`'s data zero,
// copying the data into a buffer of the packet's own when the buffer is
// shared; false when out of memory (the packet is left as it was).
bool ZeroPadding(AVPacket& packet);

}  // namespace tessaly::cut
