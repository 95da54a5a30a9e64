// SPDX-License-Identifier: MIT
#include "tools/decode/decode_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tessaly::cut {
namespace {

// Both samples of frame `index` of the test stream, distinct for every frame
// of a short stream so a lost, repeated or swapped frame shows.
std::int16_t Left(std::int64_t index) {
  return static_cast<std::int16_t>(index % 65536 - 32768);
}
std::int16_t Right(std::int64_t index) {
  return static_cast<std::int16_t>((index * 31 + 7) % 65536 - 32768);
}

std::vector<std::int16_t> ExpectedStream(std::int64_t frames) {
  std::vector<std::int16_t> stream;
  for (std::int64_t i = 0; i < frames; ++i) {
    stream.push_back(Left(i));
    stream.push_back(Right(i));
  }
  return stream;
}

// A decoder stand-in: `total` frames of the test stream, each call writing
// as many frames as the next entry of `callFrames` says (cycling) and no
// more than fit. Touched on the decode-ahead thread only.
class TestStream {
 public:
  TestStream(std::int64_t total, std::vector<std::size_t> callFrames)
      : total_(total), callFrames_(std::move(callFrames)) {}

  std::size_t Fill(std::span<std::int16_t> interleaved) {
    ++calls_;
    const std::size_t asked = callFrames_[(calls_ - 1) % callFrames_.size()];
    const auto left = static_cast<std::size_t>(total_ - next_);
    const std::size_t frames = std::min({interleaved.size() / 2, asked, left});
    for (std::size_t i = 0; i < frames; ++i, ++next_) {
      interleaved[2 * i] = Left(next_);
      interleaved[2 * i + 1] = Right(next_);
    }
    return frames;
  }
  std::size_t Calls() const { return calls_; }

 private:
  std::int64_t total_;
  std::vector<std::size_t> callFrames_;
  std::int64_t next_ = 0;
  std::size_t calls_ = 0;
};

DecodeAhead::Fill FillFrom(TestStream& stream) {
  return [&stream](std::span<std::int16_t> interleaved) { return stream.Fill(interleaved); };
}

// Reads until Read returns 0 or less; returns that last result.
std::int64_t ReadAll(DecodeAhead& ahead, std::size_t readFrames, std::vector<std::int16_t>& all) {
  std::vector<std::int16_t> chunk(2 * readFrames);
  std::int64_t got = 0;
  while ((got = ahead.Read(chunk)) > 0) {
    EXPECT_LE(got, static_cast<std::int64_t>(readFrames));
    all.insert(all.end(), chunk.begin(), chunk.begin() + 2 * got);
  }
  return got;
}

// A one-way signal between threads.
class Gate {
 public:
  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

struct OrderCase {
  const char* name;
  std::size_t framesPerBuffer;
  std::size_t bufferCount;
  std::vector<std::size_t> fillFrames;  // per call of the fill function, cycling
  std::size_t readFrames;               // per Read of the consumer
  std::int64_t totalFrames;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
  *out << c.name;
}

class DecodeAheadOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(DecodeAheadOrderTest, DeliversEveryFrameOnceInOrderThenEnds) {
  const OrderCase& c = GetParam();
  TestStream stream(c.totalFrames, c.fillFrames);
  DecodeAhead ahead(FillFrom(stream), c.framesPerBuffer, c.bufferCount);
  std::vector<std::int16_t> all;
  EXPECT_EQ(ReadAll(ahead, c.readFrames, all), 0);
  EXPECT_EQ(all, ExpectedStream(c.totalFrames));
  // The end stays the end.
  std::vector<std::int16_t> chunk(2 * c.readFrames);
  EXPECT_EQ(ahead.Read(chunk), 0);
  ahead.Stop();
  EXPECT_FALSE(ahead.Failure());
}

TEST_P(DecodeAheadOrderTest, ACopyFunctionMovesExactlyTheFramesDelivered) {
  const OrderCase& c = GetParam();
  TestStream stream(c.totalFrames, c.fillFrames);
  std::vector<std::int16_t> seen;  // what went through the copy function, in order
  std::size_t copies = 0;
  DecodeAhead ahead(FillFrom(stream), c.framesPerBuffer, c.bufferCount,
                    [&](std::span<const std::int16_t> from, std::int16_t* to) {
                      ++copies;
                      seen.insert(seen.end(), from.begin(), from.end());
                      std::copy(from.begin(), from.end(), to);
                    });
  std::vector<std::int16_t> all;
  EXPECT_EQ(ReadAll(ahead, c.readFrames, all), 0);
  ahead.Stop();
  EXPECT_EQ(all, ExpectedStream(c.totalFrames));
  EXPECT_EQ(seen, all);
  // Whole runs of a buffer at a time, not a call per frame.
  EXPECT_LE(copies,
            2 * (static_cast<std::size_t>(c.totalFrames) / c.readFrames + 1) + stream.Calls());
}

INSTANTIATE_TEST_SUITE_P(
    Splits, DecodeAheadOrderTest,
    ::testing::Values(OrderCase{"a media sample per read", 480, 6, {480}, 480, 100'003},
                      OrderCase{"reads straddling buffers", 480, 4, {480}, 1000, 100'003},
                      OrderCase{"reads much smaller than buffers", 480, 2, {480}, 7, 20'011},
                      OrderCase{"short fills mid-stream", 64, 3, {1, 64, 13, 40}, 50, 30'001},
                      OrderCase{"a pool of one buffer", 16, 1, {16}, 5, 10'007},
                      OrderCase{"stream shorter than one buffer", 4800, 6, {4800}, 4800, 123},
                      OrderCase{"stream of whole buffers", 100, 4, {100}, 100, 1000},
                      OrderCase{"empty stream", 480, 6, {480}, 480, 0}),
    [](const ::testing::TestParamInfo<OrderCase>& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
      return name;
    });

TEST(DecodeAheadTest, FillIsNotCalledAgainAfterTheEnd) {
  TestStream stream(1000, {100});
  DecodeAhead ahead(FillFrom(stream), 100, 4);
  std::vector<std::int16_t> all;
  EXPECT_EQ(ReadAll(ahead, 100, all), 0);
  ahead.Stop();
  EXPECT_EQ(stream.Calls(), 11u);  // ten buffers, then the call that found the end
}

TEST(DecodeAheadTest, FailureComesAfterTheAudioBeforeItAndStays) {
  std::int64_t next = 0;
  DecodeAhead ahead(
      [&next](std::span<std::int16_t> interleaved) -> std::size_t {
        if (next == 250) {
          throw std::runtime_error("decoder broke");
        }
        for (std::size_t i = 0; i < 50; ++i, ++next) {
          interleaved[2 * i] = Left(next);
          interleaved[2 * i + 1] = Right(next);
        }
        return 50;
      },
      50, 3);
  std::vector<std::int16_t> all;
  EXPECT_LT(ReadAll(ahead, 30, all), 0);
  EXPECT_EQ(all, ExpectedStream(240));  // the last read's 10 frames are not handed out
  std::vector<std::int16_t> chunk(2 * 30);
  EXPECT_LT(ahead.Read(chunk), 0);
  ahead.Stop();
  const std::exception_ptr failure = ahead.Failure();
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "decoder broke");
  }
}

TEST(DecodeAheadTest, FailureOnTheFirstFillReachesTheFirstRead) {
  DecodeAhead ahead(
      [](std::span<std::int16_t>) -> std::size_t { throw std::runtime_error("no audio"); }, 50, 3);
  std::vector<std::int16_t> chunk(2 * 50);
  EXPECT_LT(ahead.Read(chunk), 0);
  ahead.Stop();
  EXPECT_TRUE(ahead.Failure());
}

// The consumer gives up while the decoder is blocked on a full pool: Stop
// (or the destructor) must wake and join it, and nothing more is decoded.
enum class Cancel { kStop, kDestructor };

class DecodeAheadCancelTest : public ::testing::TestWithParam<Cancel> {};

TEST_P(DecodeAheadCancelTest, ConsumerStopsWhileTheDecoderWaitsForAFreeBuffer) {
  constexpr std::size_t kBuffers = 4;
  std::mutex mutex;
  std::condition_variable filled;
  std::size_t calls = 0;
  Gate poolFull;
  {
    DecodeAhead ahead(
        [&](std::span<std::int16_t> interleaved) {
          std::fill(interleaved.begin(), interleaved.end(), std::int16_t{1});
          const std::lock_guard lock(mutex);
          if (++calls == kBuffers) {
            poolFull.Open();  // next it waits for a buffer the consumer never frees
          }
          return interleaved.size() / 2;  // a stream without end
        },
        32, kBuffers);
    poolFull.Wait();
    if (GetParam() == Cancel::kStop) {
      ahead.Stop();
      std::vector<std::int16_t> chunk(2 * 32);
      EXPECT_EQ(ahead.Read(chunk), 0);  // stopped: nothing more is handed out
      EXPECT_FALSE(ahead.Failure());
    }
  }
  const std::lock_guard lock(mutex);
  EXPECT_EQ(calls, kBuffers);
}

TEST_P(DecodeAheadCancelTest, ConsumerStopsInMidStream) {
  TestStream stream(1'000'000, {64});
  {
    DecodeAhead ahead(FillFrom(stream), 64, 3);
    std::vector<std::int16_t> chunk(2 * 100);
    ASSERT_EQ(ahead.Read(chunk), 100);
    ASSERT_EQ(ahead.Read(chunk), 100);
    if (GetParam() == Cancel::kStop) {
      ahead.Stop();
      EXPECT_EQ(ahead.Read(chunk), 0);
    }
  }
  // The memory stays at the pool: the three buffers read through, and no
  // more than a full pool ahead of the reader.
  EXPECT_LE(stream.Calls(), 3u + 3u);
}

INSTANTIATE_TEST_SUITE_P(Ways, DecodeAheadCancelTest,
                         ::testing::Values(Cancel::kStop, Cancel::kDestructor),
                         [](const ::testing::TestParamInfo<Cancel>& info) {
                           return info.param == Cancel::kStop ? std::string("Stop")
                                                              : std::string("Destructor");
                         });

// The decoder ends, or fails, while the consumer waits for audio: the
// waiting Read must wake with the end or the failure.
struct ProducerEndCase {
  const char* name;
  bool fails;
  std::int64_t expected;  // what the waiting Read returns: 0 or negative
};

void PrintTo(const ProducerEndCase& c, std::ostream* out) {
  *out << c.name;
}

class DecodeAheadProducerEndTest : public ::testing::TestWithParam<ProducerEndCase> {};

TEST_P(DecodeAheadProducerEndTest, WakesTheWaitingConsumer) {
  const ProducerEndCase& c = GetParam();
  Gate consumerReading;
  DecodeAhead ahead(
      [&](std::span<std::int16_t>) -> std::size_t {
        consumerReading.Wait();
        if (c.fails) {
          throw std::runtime_error("decoder broke");
        }
        return 0;
      },
      32, 4);
  std::jthread opener([&] { consumerReading.Open(); });
  std::vector<std::int16_t> chunk(2 * 32);
  const std::int64_t got = ahead.Read(chunk);
  if (c.expected < 0) {
    EXPECT_LT(got, 0);
  } else {
    EXPECT_EQ(got, c.expected);
  }
  ahead.Stop();
  EXPECT_EQ(static_cast<bool>(ahead.Failure()), c.fails);
}

INSTANTIATE_TEST_SUITE_P(Ends, DecodeAheadProducerEndTest,
                         ::testing::Values(ProducerEndCase{"EndOfStream", false, 0},
                                           ProducerEndCase{"Failure", true, -1}),
                         [](const ::testing::TestParamInfo<ProducerEndCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tessaly::cut
