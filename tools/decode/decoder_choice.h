// SPDX-License-Identifier: MIT
// Which of FFmpeg's decoders for a codec tessaly-cut uses: where a codec has
// several faithful decoders, the fastest.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tessaly::cut {

// For MPEG audio layers 1 to 3 the floating-point decoders (mp1float,
// mp2float, mp3float): they decode the same streams as the fixed-point ones
// about 1.7 times faster, within one least significant bit of them, and their
// output does not depend on where in the stream decoding began, so a stream
// can be decoded in parallel pieces. Every other codec keeps FFmpeg's default
// decoder `standard` (which already is the floating-point one where there
// are two). Returns `standard` when the preferred decoder is not built in.
const AVCodec* FastestFaithfulDecoder(const AVCodec* standard);

}  // namespace tessaly::cut

namespace tessaly::cut {

// Opens `codec` (allocated for `decoder`) with the options tessaly-cut
// decodes with: AC-3 with consistent noise generation, which seeds the
// dither of each frame from the frame itself rather than from a generator
// running through the stream (the dither is as faithful either way, but then
// the audio of a frame no longer depends on where decoding began).
int OpenDecoder(AVCodecContext& codec, const AVCodec& decoder);

}  // namespace tessaly::cut
