// SPDX-License-Identifier: MIT
// Ten hours of synthetic television audio (TESSALY_LONG_RUN_HOURS changes
// the length) through the graph and the filter, once in each mode: how much
// memory the process needed at its peak, against the silence events the
// analyzer kept until its finish pass (their count, their bytes, the bytes
// their list had reserved) and the per-second channel states of mode 10.
//
// The audio alternates programme stretches of 5 to 25 minutes (stereo or
// mono noise) with breaks of 4 to 8 spots of 15 to 45 s, and a short near
// silence between any two stretches, as a recording of a broadcast would
// (second argument 0). The worst case for the events kept is a recording
// that is near silence throughout (second argument 1): every block or frame
// raises an event for every profile.
//
// Peak memory is the kernel's high-water mark of the resident set, reset
// before each run (/proc/self/clear_refs), so each mode is measured alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "analyzer/CCutAnalyzer.h"
#include "com/ComPtr.h"
#include "filter/CCutAnalyzerFilter.h"
#include "graph/audio_graph.h"
#include "tests/support/fake_platform.h"
#include "tests/support/pcm_synthesis.h"

namespace tessaly::bench {
namespace {

constexpr std::uint32_t kRate = 48000;

double Hours() {
  const char* text = std::getenv("TESSALY_LONG_RUN_HOURS");
  const double hours = text != nullptr ? std::atof(text) : 10.0;
  return hours > 0 ? hours : 10.0;
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"); 0 if unknown.
double StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  double value = 0;
  while (status >> name) {
    if (name == field + ":") {
      status >> value;
      return value;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

bool ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear.flush());
}

// The stretches of a broadcast, generated sample by sample as the graph asks.
class BroadcastProducer {
 public:
  BroadcastProducer(std::int64_t totalFrames, std::uint64_t seed, bool quietThroughout)
      : remaining_(totalFrames),
        noise_(seed),
        choice_(seed ^ 0x9E3779B97F4A7C15ull),
        quietThroughout_(quietThroughout) {
    NextStretch();
  }

  std::int64_t Produce(std::int16_t* out, std::int64_t maxFrames) {
    std::int64_t written = 0;
    while (written < maxFrames && remaining_ > 0) {
      if (stretchLeft_ == 0) NextStretch();
      const std::int64_t now = std::min({maxFrames - written, stretchLeft_, remaining_});
      for (std::int64_t i = 0; i < now; ++i) {
        const double common = noise_.NextSigned() * amplitude_;
        const double own = mono_ ? 0.0 : noise_.NextSigned() * amplitude_ * 0.5;
        out[2 * (written + i)] = static_cast<std::int16_t>(common + own);
        out[2 * (written + i) + 1] = static_cast<std::int16_t>(common - own);
      }
      written += now;
      stretchLeft_ -= now;
      remaining_ -= now;
    }
    return written;
  }

 private:
  double Uniform(double low, double high) {
    return low + (high - low) * (choice_.NextSigned() + 1.0) / 2.0;
  }

  void NextStretch() {
    if (!quietNext_ || quietThroughout_) {
      // Near silence between two stretches.
      stretchLeft_ = static_cast<std::int64_t>(Uniform(0.2, 0.6) * kRate);
      amplitude_ = 3.0;
      mono_ = true;
      quietNext_ = true;
      return;
    }
    quietNext_ = false;
    if (spotsLeft_ > 0) {
      --spotsLeft_;
      stretchLeft_ = static_cast<std::int64_t>(Uniform(15.0, 45.0) * kRate);
      amplitude_ = Uniform(5000.0, 12000.0);
      mono_ = false;
      return;
    }
    // A programme stretch, after which a break follows.
    stretchLeft_ = static_cast<std::int64_t>(Uniform(300.0, 1500.0) * kRate);
    amplitude_ = Uniform(3000.0, 9000.0);
    mono_ = choice_.Next() % 2 == 0;
    spotsLeft_ = 4 + static_cast<int>(choice_.Next() % 5);
  }

  std::int64_t remaining_;
  test::NoiseSource noise_;
  test::NoiseSource choice_;
  std::int64_t stretchLeft_ = 0;
  double amplitude_ = 0.0;
  bool mono_ = false;
  bool quietNext_ = true;
  int spotsLeft_ = 0;
  bool quietThroughout_;
};

// The analyzer the filter drives, seen from outside: what it kept when the
// finish pass began.
struct Kept {
  std::size_t events = 0;
  std::size_t eventCapacity = 0;
  std::size_t channelStates = 0;
};

class WatchedAnalyzer final : public ICutAnalyzer {
 public:
  WatchedAnalyzer(std::unique_ptr<CCutAnalyzer> inner, Kept& kept)
      : inner_(std::move(inner)), kept_(kept) {}

  std::int32_t ProcessBuffer10(const void* s, std::int64_t n) override {
    return inner_->ProcessBuffer10(s, n);
  }
  std::int32_t ProcessBuffer11(const void* s, std::int64_t n) override {
    return inner_->ProcessBuffer11(s, n);
  }
  std::int32_t Init(std::uint32_t r, std::int32_t c, std::int32_t b) override {
    return inner_->Init(r, c, b);
  }
  std::int32_t Reset() override { return inner_->Reset(); }
  void Finish10() override {
    Record();
    inner_->Finish10();
  }
  void Finish11() override {
    Record();
    inner_->Finish11();
  }
  const std::vector<std::int32_t>& GetChannelStates() const override {
    return inner_->GetChannelStates();
  }
  std::int32_t GetChannelState() const override { return inner_->GetChannelState(); }
  std::int32_t SetParameter(std::int32_t id, std::uint32_t v) override {
    return inner_->SetParameter(id, v);
  }
  std::int32_t GetParameter(std::int32_t id, std::int32_t* v) const override {
    return inner_->GetParameter(id, v);
  }
  std::int32_t GetResults(ResultList& a, ResultList& b) const override {
    return inner_->GetResults(a, b);
  }
  void SetStartOffset(double s) override { inner_->SetStartOffset(s); }
  std::int32_t SetFileName(const char* name) override { return inner_->SetFileName(name); }

 private:
  void Record() {
    kept_.events = inner_->SilenceEvents().size();
    kept_.eventCapacity = inner_->SilenceEvents().capacity();
    kept_.channelStates = inner_->GetChannelStates().size();
  }

  std::unique_ptr<CCutAnalyzer> inner_;
  Kept& kept_;
};

void LongRun(benchmark::State& state) {
  const auto mode = static_cast<std::int32_t>(state.range(0));
  const bool quietThroughout = state.range(1) != 0;
  const double hours = Hours();
  const auto frames = static_cast<std::int64_t>(hours * 3600.0 * kRate);
  Kept kept;
  double peakKiB = 0;
  double baselineKiB = 0;
  double seconds = 0;
  std::int32_t programme = 0;
  std::int32_t commercial = 0;
  for (auto _ : state) {
    const bool reset = ResetPeakMemory();
    baselineKiB = StatusKiB("VmRSS");
    HRESULT hr = S_OK;
    auto* raw = new CCutAnalyzerFilter(
        nullptr, &hr,
        std::make_unique<WatchedAnalyzer>(
            std::make_unique<CCutAnalyzer>(nullptr, test::FakePlatform::Make().first), kept));
    com::ComPtr<IBaseFilter> filter(raw);
    com::ComPtr<ICutAnalyzerControl> control;
    filter->QueryInterface(IID_ICutAnalyzerControl, control.ReceiveVoid());
    control->SetParameter(kParameterAnalysisEnabled, 1);
    control->SetParameter(kParameterMode, mode);

    auto producer = std::make_shared<BroadcastProducer>(frames, 20261223, quietThroughout);
    graph::AudioGraph graph({kRate, 2}, [producer](std::int16_t* out, std::int64_t max) {
      return producer->Produce(out, max);
    });
    const auto start = std::chrono::steady_clock::now();
    if (graph.Connect(filter.Get()) != S_OK || graph.Run() != S_OK ||
        graph.WaitForCompletion() != graph::StreamOutcome::kEndOfStream) {
      state.SkipWithError("the stream did not reach its end");
      return;
    }
    graph.Stop();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    control->GetResultCount(0, &programme);
    control->GetResultCount(1, &commercial);
    peakKiB = reset ? StatusKiB("VmHWM") : 0;
  }
  state.counters["hours"] = hours;
  state.counters["realtime_x"] = hours * 3600.0 / seconds;
  state.counters["peak_rss_MiB"] = peakKiB / 1024.0;
  state.counters["baseline_rss_MiB"] = baselineKiB / 1024.0;
  state.counters["events"] = static_cast<double>(kept.events);
  state.counters["event_MiB"] = static_cast<double>(kept.events * sizeof(SilenceEvent)) / (1 << 20);
  state.counters["event_reserved_MiB"] =
      static_cast<double>(kept.eventCapacity * sizeof(SilenceEvent)) / (1 << 20);
  state.counters["channel_states"] = static_cast<double>(kept.channelStates);
  state.counters["programme"] = programme;
  state.counters["commercial"] = commercial;
}

BENCHMARK(LongRun)
    ->ArgNames({"mode", "quiet"})
    ->Args({10, 0})
    ->Args({11, 0})
    ->Args({10, 1})
    ->Args({11, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace tessaly::bench
