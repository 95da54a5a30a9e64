// SPDX-License-Identifier: MIT
// The raw AAC frames that prove a chunk of AAC-LC left the decoder's noise
// generator untouched, and what a stream's headers say about whether they
// fit it: plain functions of bytes.
//
// AAC-LC decoded from a fresh decoder after one frame matches one
// sequential decode except for perceptual noise substitution, whose noise
// comes from one generator running through the whole stream. A chunk is
// therefore proven only when the generator has not moved: after its packets,
// the worker's decoder decodes a silent frame (which clears the block
// overlap) and then a frame whose only content is one band of substituted
// noise, drawn from the generator as it stands. That frame must come out
// bit for bit as from a decoder that has decoded nothing else; the
// generator steps once per noise value, so an equal frame means that no
// noise was drawn in the chunk. The noise band holds 32 values at 44.1 and
// 48 kHz, the whole frame depends on them, and two different generator
// states draw different values, so a moved generator cannot go unseen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaly::cut {

// Samples per channel in one AAC-LC frame.
inline constexpr int kAacFrameSamples = 1024;

// A raw data block for one or two channels (a single channel element or a
// channel pair without a common window) with a long window: silent, or with
// substituted noise in the last of 40 bands and silence below.
std::vector<std::uint8_t> ProbeBlock(int channels, bool noise);

// What an ADTS header at the start of `packet` says about the stream:
// profile, sampling rate index and channel configuration, as the two bytes of
// an AudioSpecificConfig; nothing without an ADTS header.
std::optional<std::array<std::uint8_t, 2>> AdtsConfig(std::span<const std::uint8_t> packet);

// The channels of a plain AAC-LC configuration of 1024-sample frames with
// one or two channels; 0 for anything else.
int PlainLowComplexityChannels(const std::array<std::uint8_t, 2>& config);

}  // namespace tessaly::cut
