// SPDX-License-Identifier: MIT
// A small, fully specified pseudo-random source (SplitMix64), so a corpus
// seed gives the same recordings with every compiler and standard library.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaly::corpus {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Uniform(double low, double high) { return low + (high - low) * Unit(); }
  // Uniform integer in [low, high].
  int Integer(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool Chance(double probability) { return Unit() < probability; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Next() % items.size()];
  }
  // A generator of its own for a sub-task, so adding draws in one place does
  // not shift everything after it.
  RandomSource Fork(std::uint64_t salt) {
    return RandomSource(Next() ^ (salt * 0xD6E8FEB86659FD93ull));
  }

 private:
  std::uint64_t state_;
};

}  // namespace tessaly::corpus
