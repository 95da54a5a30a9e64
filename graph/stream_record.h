// What one end of a graph saw of a stream: counts, a digest of the bytes
// and, when asked for, the bytes and the samples themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly::graph {

struct StreamRecord {
  static constexpr std::uint64_t kEmptyDigest = 0xCBF29CE484222325ull;  // FNV-1a offset basis

  std::int64_t samples = 0;
  std::int64_t bytes = 0;
  std::uint64_t digest = kEmptyDigest;  // FNV-1a (64-bit) over all bytes in order
  // Only when the graph records samples:
  std::vector<std::uint8_t> data;
  std::vector<const void*> sampleIdentities;  // the IMediaSample objects, in order

  // Adds one sample's bytes.
  void Add(const void* sample, const std::uint8_t* bytes, std::size_t count, bool keep);
};

inline void StreamRecord::Add(const void* sample, const std::uint8_t* bytesIn, std::size_t count,
                              bool keep) {
  ++samples;
  bytes += static_cast<std::int64_t>(count);
  for (std::size_t i = 0; i < count; ++i) {
    digest = (digest ^ bytesIn[i]) * 0x100000001B3ull;
  }
  if (keep) {
    data.insert(data.end(), bytesIn, bytesIn + count);
    sampleIdentities.push_back(sample);
  }
}

}  // namespace tessaly::graph
