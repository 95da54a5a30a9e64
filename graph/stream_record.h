// SPDX-License-Identifier: MIT
// What one end of a graph saw of a stream: counts and, when asked for, a
// digest of the bytes or the bytes and the samples themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly::graph {

// How much a graph's ends keep of each sample. The digest and the bytes cost
// a pass over every byte, so only streams checked for bytes-unchanged pay it.
enum class RecordDetail {
  kCounts,   // samples and bytes only
  kDigest,   // also the digest
  kSamples,  // also the digest, the bytes and the sample identities
};

struct StreamRecord {
  static constexpr std::uint64_t kEmptyDigest = 0xCBF29CE484222325ull;  // FNV-1a offset basis

  std::int64_t samples = 0;
  std::int64_t bytes = 0;
  // FNV-1a (64-bit) over all bytes in order; stays kEmptyDigest at kCounts.
  std::uint64_t digest = kEmptyDigest;
  // Only at kSamples:
  std::vector<std::uint8_t> data;
  std::vector<const void*> sampleIdentities;  // the IMediaSample objects, in order

  // Adds one sample's bytes.
  void Add(const void* sample, const std::uint8_t* bytes, std::size_t count, RecordDetail detail);
};

inline void StreamRecord::Add(const void* sample, const std::uint8_t* bytesIn, std::size_t count,
                              RecordDetail detail) {
  ++samples;
  bytes += static_cast<std::int64_t>(count);
  if (detail == RecordDetail::kCounts) return;
  for (std::size_t i = 0; i < count; ++i) {
    digest = (digest ^ bytesIn[i]) * 0x100000001B3ull;
  }
  if (detail == RecordDetail::kSamples) {
    data.insert(data.end(), bytesIn, bytesIn + count);
    sampleIdentities.push_back(sample);
  }
}

}  // namespace tessaly::graph
