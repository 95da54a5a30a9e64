// SPDX-License-Identifier: MIT
// Writes bits most significant first, as the AAC syntax is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly::cut {

class BitWriter {
 public:
  // The low `bits` bits of `value`, highest first.
  void Put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if (((value >> i) & 1u) != 0) {
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80u >> (used_ % 8)));
      }
      ++used_;
    }
  }
  // The last byte is padded with zero bits.
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

}  // namespace tessaly::cut
