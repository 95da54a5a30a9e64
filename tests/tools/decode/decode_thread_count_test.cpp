// SPDX-License-Identifier: MIT
#include "tools/decode/decode_thread_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::cut {
namespace {

using Change = DecodeThreadCount::Change;

// One chunk as the reader takes it. A case is a scripted run of these, so no test thread, sleep or
// real decoder is involved.
struct Take {
  // For take 0 this only shifts the starting time, as no earlier take exists to measure from.
  double secondsAfterTheLast;
  bool waitedOnDecoders;
};

// `count` takes alike.
std::vector<Take> Takes(int count, double seconds, bool waited) {
  // `count` must not be negative: the cast would turn it into a huge size.
  return std::vector<Take>(static_cast<std::size_t>(count), Take{seconds, waited});
}

// Keeps the order of the parts, so a take's index runs on across them: after parts of 3 and 2
// takes, the part of 15 covers takes 5 to 19.
std::vector<Take> Joined(std::vector<std::vector<Take>> parts) {
  std::vector<Take> all;
  for (const std::vector<Take>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Case {
  std::string name;
  int first;
  int most;
  std::vector<Take> takes;
  // A thread that is kept leaves no entry; it shows only in the missing kRemove and in `threads`.
  std::vector<std::pair<int, Change>> changes;  // take (from 0), what changed there
  int threads;                                  // at the end
};

// Times are made up, not measured: the rule sees only when chunks were taken.
TEST(DecodeThreadCountTest, AddsWhileTheDecodersHoldTheReaderUpAndKeepsOnlyThreadsThatPay) {
  // With 2 chunks in flight beyond one a thread: a third thread is judged
  // on the 15 chunks (three times the 5 in flight) after the 2 being decoded
  // when it came, against the chunks before it (1 s each).
  const std::vector<Case> cases = {
      {"the reader never waits", 2, 8, Takes(30, 1.0, false), {}, 2},
      {"waits never two in a row",
       2,
       8,
       Joined({Takes(1, 0.0, true), Takes(1, 1.0, false), Takes(1, 1.0, true), Takes(1, 1.0, false),
               Takes(1, 1.0, true), Takes(1, 1.0, false)}),
       {},
       2},
      {"the first chunk's wait does not count",
       2,
       8,
       Joined({Takes(1, 0.0, true), Takes(1, 1.0, true), Takes(3, 1.0, false)}),
       {},
       2},
      {"a thread that brings half its share is kept",
       2,
       3,
       Joined(
           {Takes(3, 1.0, true), Takes(2, 1.0, true), Takes(15, 0.79, true), Takes(5, 0.79, true)}),
       {{2, Change::kAdd}},
       3},
      {"a thread that brings less is taken away, and another tried once the chunks doubled",
       2,
       8,
       Joined({Takes(3, 1.0, true), Takes(2, 1.0, true), Takes(15, 0.81, true),
               Takes(18, 0.81, true), Takes(1, 0.81, true)}),
       {{2, Change::kAdd}, {19, Change::kRemove}, {38, Change::kAdd}},
       3},
      {"the chunks being decoded when a thread came do not judge it",
       2,
       8,
       Joined({Takes(3, 1.0, true), Takes(2, 5.0, true), Takes(15, 0.79, true),
               Takes(2, 0.79, false)}),
       {{2, Change::kAdd}},
       3},
      {"threads are added one after another while each pays",
       2,
       8,
       Joined({Takes(3, 1.0, true), Takes(2, 1.0, true), Takes(15, 0.6, true), Takes(2, 0.6, true),
               Takes(3, 0.6, true), Takes(18, 0.45, true), Takes(2, 0.45, false)}),
       {{2, Change::kAdd}, {21, Change::kAdd}},
       4},
      {"never more than the most", 1, 1, Takes(20, 1.0, true), {}, 1},
      {"the first is at most the most", 4, 2, Takes(20, 1.0, true), {}, 2},
  };
  for (const Case& c : cases) {
    // A fresh count for each case, so no history carries over. The 2 sets the length of a trial:
    // with a fourth thread 6 chunks are in flight, so 3 are passed over and 18 judged.
    DecodeThreadCount count(c.first, c.most, 2);
    auto at = DecodeThreadCount::Clock::time_point{};
    std::vector<std::pair<int, Change>> changes;
    for (std::size_t i = 0; i < c.takes.size(); ++i) {
      // The cast is explicit because fractional seconds don't convert implicitly to a clock that
      // counts whole ticks.
      at += std::chrono::duration_cast<DecodeThreadCount::Clock::duration>(
          std::chrono::duration<double>(c.takes[i].secondsAfterTheLast));
      const Change change = count.ChunkTaken(at, c.takes[i].waitedOnDecoders);
      if (change != Change::kNone) changes.emplace_back(static_cast<int>(i), change);
    }
    // The name tells which case failed, since all share one test body and the loop goes on after a
    // mismatch.
    EXPECT_EQ(changes, c.changes) << c.name;
    EXPECT_EQ(count.Threads(), c.threads) << c.name;
  }
}

}  // namespace
}  // namespace tessaly::cut
