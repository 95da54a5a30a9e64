// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/pcm_hand_off.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

namespace tessaly::cut {
namespace {

// Takes everything until the end, in pieces of `piece` samples.
std::vector<std::int16_t> TakeAll(PcmHandOff& handOff, std::size_t piece) {
  std::vector<std::int16_t> all, buffer(piece);
  while (const std::size_t n = handOff.Take(buffer)) {
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return all;
}

// The taker sees every sample once, in order, however the two sides cut the
// stream, also when the giver runs far ahead of a queue of two buffers.
TEST(PcmHandOff, PassesEverySampleInOrderWhateverTheBufferSizes) {
  struct Case {
    std::size_t given;  // samples per Give
    std::size_t taken;  // room per Take
  };
  for (const Case& c : {Case{960, 960}, Case{960, 250}, Case{250, 960}, Case{2, 4096}}) {
    std::vector<std::int16_t> audio(48000);
    std::iota(audio.begin(), audio.end(), std::int16_t{-24000});
    PcmHandOff handOff(2);
    std::thread giver([&] {
      for (std::size_t at = 0; at < audio.size(); at += c.given) {
        handOff.Give(
            std::span<const std::int16_t>(audio).subspan(at, std::min(c.given, audio.size() - at)));
      }
      handOff.Close();
    });
    EXPECT_EQ(TakeAll(handOff, c.taken), audio) << c.given << " " << c.taken;
    giver.join();
  }
}

// A taker that ends early (its filter refused the stream) closes the
// hand-off: the giver, waiting on a full queue, goes on, and what it gives
// afterwards is dropped.
TEST(PcmHandOff, ClosingReleasesAGiverWaitingOnAFullQueue) {
  PcmHandOff handOff(1);
  const std::vector<std::int16_t> buffer(8, 1);
  std::thread giver([&] {
    for (int i = 0; i < 100; ++i) {
      handOff.Give(buffer);
    }
  });
  std::vector<std::int16_t> room(8);
  EXPECT_EQ(handOff.Take(room), 8u);
  handOff.Close();
  giver.join();
  // At most the buffer queued before the close is left; then the end.
  const std::vector<std::int16_t> rest = TakeAll(handOff, 8);
  EXPECT_LE(rest.size(), 8u);
  EXPECT_EQ(handOff.Take(room), 0u);
}

}  // namespace
}  // namespace tessaly::cut
