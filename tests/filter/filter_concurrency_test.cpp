// SPDX-License-Identifier: MIT
// The host calls the control interfaces from threads of its own at any
// moment, also while samples flow and while the graph stops. Nothing may
// crash or race (run this under ThreadSanitizer: the `tsan` preset), every
// call answers with one of its documented results, and the audio still
// passes through unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analyzer/CCutAnalyzer.h"
#include "com/ComPtr.h"
#include "filter/CCutAnalyzerFilter.h"
#include "graph/audio_graph.h"
#include "tests/support/fake_platform.h"
#include "tests/support/pcm_synthesis.h"

namespace tessaly::test {
namespace {

using graph::AudioGraph;
using graph::GraphOptions;
using graph::StreamOutcome;

constexpr std::chrono::seconds kStreamGuard{120};

// Plays `pcm` over and over and lets a test wait for a number of buffers.
// Every 16th buffer first calls `pace`, so that a loaded machine cannot run
// the whole stream before the host threads get their turn.
class LoopingProducer {
 public:
  LoopingProducer(std::vector<std::int16_t> pcm, std::function<void()> pace)
      : pcm_(std::move(pcm)), pace_(std::move(pace)) {}

  graph::PcmProducer Producer() {
    return [this](std::int16_t* out, std::int64_t frames) -> std::int64_t {
      if (buffersMade_++ % 16 == 0) pace_();
      for (std::int64_t i = 0; i < frames * 2; ++i) {
        out[i] = pcm_[position_];
        position_ = (position_ + 1) % pcm_.size();
      }
      std::lock_guard lock(mutex_);
      ++buffers_;
      progressed_.notify_all();
      return frames;
    };
  }

  void WaitForBuffers(std::int64_t count) {
    std::unique_lock lock(mutex_);
    progressed_.wait(lock, [&] { return buffers_ >= count; });
  }

 private:
  std::vector<std::int16_t> pcm_;
  std::function<void()> pace_;
  std::size_t position_ = 0;  // the streaming thread's alone
  std::int64_t buffersMade_ = 0;
  std::int64_t buffers_ = 0;
  std::mutex mutex_;
  std::condition_variable progressed_;
};

std::vector<std::int16_t> ProgrammeWithBreaks() {
  PcmBuilder pcm(48000);
  pcm.Tone(1.0, 440.0, 660.0, 9000.0, 7000.0);
  for (int spot = 0; spot < 2; ++spot) pcm.Silence(0.3).Noise(0.8, 6000, Channels::kStereo);
  pcm.Silence(0.3).Noise(0.8, 7000, Channels::kIdentical);
  return pcm.Samples();
}

using Records = std::vector<CutResultRecord>;

bool SameRecords(const Records& a, const Records& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return x.start == y.start && x.end == y.end && x.length == y.length;
         });
}

// One host thread: random control calls with random arguments until told to
// stop, each checked against the results its interface documents.
class HostThread {
 public:
  HostThread(ICutAnalyzerControl* control, ICutAnalyzerFile* file, unsigned seed, bool mayRelease,
             std::atomic<bool>& released, std::atomic<bool>& done,
             std::atomic<std::int64_t>& allCalls)
      : control_(control),
        file_(file),
        random_(seed),
        mayRelease_(mayRelease),
        released_(released),
        done_(done),
        allCalls_(allCalls) {}

  // The first non-empty list this thread read of the programme (0) or the
  // commercials (1); empty if it read none.
  const Records& FirstRead(std::uint8_t selector) const { return firstRead_[selector]; }

  void Run() {
    while (!done_.load()) {
      CallOne();
      ++calls_;
      allCalls_.fetch_add(1);
      if (random_() % 8 == 0) std::this_thread::yield();
    }
  }

 private:
  // E_FAIL is documented only for a filter without an analyzer. The flag is
  // set before ReleaseAnalyzer is called, so a refusal always finds it set.
  void ExpectOkOrReleased(HRESULT hr, const char* what) {
    if (hr == S_OK) return;
    EXPECT_EQ(hr, E_FAIL) << what;
    EXPECT_TRUE(released_.load()) << what << " refused while the analyzer was there";
  }

  void CallOne() {
    static constexpr std::int32_t kIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 103, 104, 0, 999};
    static constexpr std::int32_t kValues[] = {0, 1, 2, 3, 4, 7, 10, 11, 12, 15, 16, 40, -1};
    const auto pick = [this](auto& table) {
      return table[random_() % (sizeof table / sizeof table[0])];
    };
    switch (random_() % 8) {
      case 0: {
        std::int32_t value = -12345;
        EXPECT_EQ(control_->GetParameter(pick(kIds), &value), S_OK);
        break;
      }
      case 1: {
        const std::int32_t id = pick(kIds);
        // Keep the analysis on most of the time, so that samples are analysed.
        const std::int32_t value = id == 9 ? (random_() % 6 == 0 ? 0 : 1) : pick(kValues);
        EXPECT_EQ(control_->SetParameter(id, value), S_OK);
        break;
      }
      case 2:
      case 3: {
        const std::uint8_t selector = random_() % 2;
        std::int32_t count = -1;
        ExpectOkOrReleased(control_->GetResultCount(selector, &count), "GetResultCount");
        if (count < 0) break;
        // Another host thread may refresh the copies in between: then the
        // count no longer matches and the call is refused without writing.
        std::vector<CutResultRecord> records(static_cast<std::size_t>(count) + 1,
                                             CutResultRecord{-1, -1, -1});
        const HRESULT hr = control_->GetResults(selector, count, records.data());
        EXPECT_EQ(records.back().start, -1);  // never more than the count
        if (hr != S_OK) {
          EXPECT_EQ(hr, E_FAIL);
          break;
        }
        // A record's start may lie after its end (mode 11 stamps events with
        // the block length in force, which parameter 3 changes, and ends the
        // recording at the count of frames times the last one), so only
        // finiteness holds for each. The lists change only at the one finish
        // of the stream: every list read is empty or that finish's, whole.
        records.pop_back();
        for (const CutResultRecord& r : records) {
          EXPECT_TRUE(std::isfinite(r.start) && std::isfinite(r.end) && std::isfinite(r.length));
        }
        if (records.empty()) {
          EXPECT_TRUE(firstRead_[selector].empty()) << "a list emptied after it was read";
          break;
        }
        if (firstRead_[selector].empty()) {
          firstRead_[selector] = records;
        } else {
          EXPECT_TRUE(SameRecords(records, firstRead_[selector]))
              << "a list changed after it was read";
        }
        break;
      }
      case 4: {
        const auto time = static_cast<std::int64_t>(random_() % 200'000'000) - 100'000'000;
        ExpectOkOrReleased(control_->SetStartOffset(time), "SetStartOffset");
        break;
      }
      case 5:
        ExpectOkOrReleased(file_->SetFileName(random_() % 2 ? "recording.ts" : kLongName),
                           "SetFileName");
        break;
      case 6:
        // A mode switch while samples flow: the filter's mode and the
        // analyzer's profiles change between two buffers.
        EXPECT_EQ(control_->SetParameter(kParameterMode, random_() % 2 ? 10 : 11), S_OK);
        break;
      case 7:
        if (mayRelease_ && calls_ > 200 && random_() % 64 == 0) {
          released_.store(true);
          EXPECT_EQ(control_->ReleaseAnalyzer(), S_OK);
        }
        break;
    }
  }

  static inline const std::string kLongNameText = std::string(300, 'n');
  static inline const char* const kLongName = kLongNameText.c_str();

  ICutAnalyzerControl* control_;
  ICutAnalyzerFile* file_;
  std::mt19937 random_;
  bool mayRelease_;
  std::atomic<bool>& released_;
  std::atomic<bool>& done_;
  std::atomic<std::int64_t>& allCalls_;
  std::int64_t calls_ = 0;
  Records firstRead_[2];
};

struct Round {
  int index;
  bool release;      // one host thread releases the analyzer at a random point
  bool endOfStream;  // the stream ends by itself rather than by Stop
};

class CutAnalyzerFilterConcurrency : public ::testing::TestWithParam<Round> {};

TEST_P(CutAnalyzerFilterConcurrency, EveryControlMethodFromOtherThreadsWhileSamplesFlow) {
  const Round round = GetParam();
  constexpr int kHostThreads = 3;
  constexpr int kRepeats = 8;
  const std::vector<std::int16_t> pcm = ProgrammeWithBreaks();

  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    HRESULT hr = S_OK;
    auto* raw = new CCutAnalyzerFilter(
        nullptr, &hr, std::make_unique<CCutAnalyzer>(nullptr, FakePlatform::Make().first));
    com::ComPtr<IBaseFilter> filter(raw);
    com::ComPtr<ICutAnalyzerControl> control;
    com::ComPtr<ICutAnalyzerFile> file;
    ASSERT_EQ(filter->QueryInterface(IID_ICutAnalyzerControl, control.ReceiveVoid()), S_OK);
    ASSERT_EQ(filter->QueryInterface(IID_ICutAnalyzerFile, file.ReceiveVoid()), S_OK);
    ASSERT_EQ(control->SetParameter(kParameterAnalysisEnabled, 1), S_OK);

    std::atomic<bool> released{false};
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> allCalls{0};
    // The streaming thread waits now and then until the hosts have made a few
    // more calls, so that calls and samples interleave however loaded the machine.
    const auto pace = [&allCalls, last = std::int64_t{0}]() mutable {
      while (allCalls.load() < last + 20) std::this_thread::yield();
      last = allCalls.load();
    };
    LoopingProducer looping(pcm, pace);
    // Three seconds of audio in 10 ms samples when the stream ends by itself.
    std::int64_t budget = 144000;
    graph::PcmProducer producer = looping.Producer();
    if (round.endOfStream) {
      producer = [&budget, loop = std::move(producer)](std::int16_t* out, std::int64_t frames) {
        const std::int64_t now = std::min(frames, budget);
        budget -= now;
        return now == 0 ? std::int64_t{0} : loop(out, now);
      };
    }
    AudioGraph graph({48000, 2}, std::move(producer),
                     GraphOptions{.sampleDurationMs = 10, .recordSamples = true});
    ASSERT_EQ(graph.Connect(filter.Get()), S_OK);

    std::vector<std::unique_ptr<HostThread>> hosts;
    std::vector<std::thread> threads;
    for (int t = 0; t < kHostThreads; ++t) {
      const auto seed = static_cast<unsigned>(round.index * 1000 + repeat * 10 + t);
      hosts.push_back(std::make_unique<HostThread>(
          control.Get(), file.Get(), seed, round.release && t == 0, released, done, allCalls));
    }
    for (auto& host : hosts) threads.emplace_back([&host] { host->Run(); });

    ASSERT_EQ(graph.Run(), S_OK);
    if (round.endOfStream) {
      ASSERT_EQ(graph.WaitForCompletion(kStreamGuard), StreamOutcome::kEndOfStream);
      ASSERT_EQ(graph.Stop(), S_OK);
    } else {
      looping.WaitForBuffers(300);
      // The application stops the graph in mid-stream from a thread of its own.
      std::thread application([&graph] { EXPECT_EQ(graph.Stop(), S_OK); });
      application.join();
      EXPECT_EQ(graph.WaitForCompletion(kStreamGuard), StreamOutcome::kStopped);
    }
    done.store(true);
    for (auto& thread : threads) thread.join();

    // Every sample that reached the renderer left the filter untouched; a
    // stop in mid-stream may only cut off the sample under way.
    const auto delivered = graph.Delivered();
    const auto rendered = graph.Rendered();
    EXPECT_GT(rendered.samples, 100);
    EXPECT_GE(rendered.samples, delivered.samples - (round.endOfStream ? 0 : 1));
    ASSERT_LE(rendered.data.size(), delivered.data.size());
    EXPECT_TRUE(std::equal(rendered.data.begin(), rendered.data.end(), delivered.data.begin()));

    // Once the stream is over the results read consistently, and every list
    // a host read while it ran was that result (or, released, one and the same).
    for (const std::uint8_t selector : {0, 1}) {
      std::int32_t count = -1;
      const HRESULT counted = control->GetResultCount(selector, &count);
      const Records* expected = nullptr;
      Records records;
      if (released.load()) {
        EXPECT_EQ(counted, E_FAIL);
      } else {
        ASSERT_EQ(counted, S_OK);
        // One record more than the count: never a null pointer, even for none.
        records.resize(static_cast<std::size_t>(count) + 1);
        EXPECT_EQ(control->GetResults(selector, count, records.data()), S_OK);
        records.pop_back();
        expected = &records;
      }
      for (const auto& host : hosts) {
        const Records& read = host->FirstRead(selector);
        if (read.empty()) continue;
        if (expected == nullptr) expected = &read;
        EXPECT_TRUE(SameRecords(read, *expected)) << "list " << int{selector};
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rounds, CutAnalyzerFilterConcurrency,
                         ::testing::Values(Round{1, false, false}, Round{2, true, false},
                                           Round{3, false, true}, Round{4, true, true},
                                           Round{5, false, false}, Round{6, true, false}),
                         [](const auto& info) {
                           const Round& r = info.param;
                           return std::string(r.endOfStream ? "EndOfStream" : "StopMidStream") +
                                  (r.release ? "WithRelease" : "") + std::to_string(r.index);
                         });

}  // namespace
}  // namespace tessaly::test
