// SPDX-License-Identifier: MIT
#include "tools/decode/aac_noise_probe.h"

#include "tools/decode/bit_writer.h"

namespace tessaly::cut {
namespace {

// The band that carries the probe's noise: the last of 40 bands, which every
// sampling rate's long window has.
constexpr int kProbeBands = 40;
constexpr std::uint32_t kProbeGlobalGain = 100;
// Noise energy, coded against the global gain: a level well above the
// rounding of the decoder's arithmetic and well below full scale.
constexpr std::uint32_t kProbeNoiseEnergy = 256 + 30;

void PutSectionLength(BitWriter& bits, int length) {
  while (length >= 31) {
    bits.Put(31, 5);  // the escape value: the section goes on
    length -= 31;
  }
  bits.Put(static_cast<std::uint32_t>(length), 5);
}

// One individual channel stream with a long window.
void PutChannelStream(BitWriter& bits, bool noise) {
  bits.Put(kProbeGlobalGain, 8);
  bits.Put(0, 1);  // reserved
  bits.Put(0, 2);  // only a long window
  bits.Put(0, 1);  // sine window shape
  bits.Put(noise ? kProbeBands : 0, 6);
  bits.Put(0, 1);  // no prediction
  if (noise) {
    bits.Put(0, 4);  // silent bands
    PutSectionLength(bits, kProbeBands - 1);
    bits.Put(13, 4);  // noise
    PutSectionLength(bits, 1);
    bits.Put(kProbeNoiseEnergy, 9);
  }
  bits.Put(0, 3);  // no pulses, no temporal noise shaping, no gain control
}

}  // namespace

std::vector<std::uint8_t> ProbeBlock(int channels, bool noise) {
  BitWriter bits;
  bits.Put(channels == 1 ? 0 : 1, 3);
  bits.Put(0, 4);  // element tag
  if (channels == 2) bits.Put(0, 1);
  PutChannelStream(bits, noise);
  if (channels == 2) PutChannelStream(bits, false);
  bits.Put(7, 3);  // end
  return bits.Bytes();
}

std::optional<std::array<std::uint8_t, 2>> AdtsConfig(std::span<const std::uint8_t> packet) {
  if (packet.size() < 7 || packet[0] != 0xFF || (packet[1] & 0xF6) != 0xF0) {
    return std::nullopt;
  }
  const unsigned objectType = (packet[2] >> 6) + 1u;
  const unsigned rateIndex = (packet[2] >> 2) & 0xFu;
  const unsigned channels = ((packet[2] & 1u) << 2) | (packet[3] >> 6);
  const unsigned config = (objectType << 11) | (rateIndex << 7) | (channels << 3);
  return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(config >> 8),
                                     static_cast<std::uint8_t>(config & 0xFF)};
}

int PlainLowComplexityChannels(const std::array<std::uint8_t, 2>& config) {
  const unsigned objectType = config[0] >> 3;
  const unsigned rateIndex = ((config[0] & 7u) << 1) | (config[1] >> 7);
  const unsigned channels = (config[1] >> 3) & 0xFu;
  const bool shortFrames = (config[1] & 4u) != 0;
  if (objectType != 2 || rateIndex > 11 || shortFrames || (channels != 1 && channels != 2)) {
    return 0;
  }
  return static_cast<int>(channels);
}

}  // namespace tessaly::cut
