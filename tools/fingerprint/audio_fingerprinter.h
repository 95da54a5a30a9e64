// SPDX-License-Identifier: MIT
// What makes a recording's fingerprint from its stereo as it is decoded,
// seen from its callers: FingerprintBuilder, which needs FFmpeg's libraries
// for its resampler and transform, behind an interface of its own so that a
// caller can be built without them.
#pragma once

#include <cstdint>
#include <span>

#include "tools/fingerprint/fingerprint_format.h"

namespace tessaly::fingerprint {

class AudioFingerprinter {
 public:
  virtual ~AudioFingerprinter() = default;
  // Interleaved 16-bit stereo at the rate the fingerprinter was made for.
  virtual void Add(std::span<const std::int16_t> interleaved) = 0;
  virtual Fingerprint Finish() = 0;
};

}  // namespace tessaly::fingerprint
