// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com/ComPtr.h"
#include "graph/audio_graph.h"
#include "tests/dshow/recording_filter.h"
#include "tests/support/endless_producer.h"

namespace {

using tessaly::com::ComPtr;
using tessaly::graph::AudioGraph;
using tessaly::graph::BufferProducer;
using tessaly::graph::GraphOptions;
using tessaly::graph::PcmFormat;
using tessaly::graph::PcmProducer;
using tessaly::graph::StreamOutcome;

// A hang guard only: streams here take milliseconds.
constexpr std::chrono::seconds kGuard{60};

// Builds an interleaved test signal in which neighbouring values differ widely: value 0 is -32768,
// value 1 is -24849. Because 7919 is odd, 65536 consecutive indexes give 65536 different values,
// so a lost, repeated or swapped frame shows up when the bytes are compared.
std::vector<std::int16_t> Ramp(std::size_t frames, std::uint16_t channels) {
  std::vector<std::int16_t> samples(frames * channels);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 7919 % 65536) - 32768);
  }
  return samples;
}

// Returns the samples as they lie in memory, two bytes each, which is the form the stream records
// keep.
std::vector<std::uint8_t> Bytes(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// Produces frames until told to stop; tells when it has produced `after` calls.
struct DurationCase {
  // May lie outside the range the graph accepts: the last two cases below expect 1 ms to behave as
  // 10 ms and 5000 ms as 1000 ms.
  int requestedMs;
  std::int64_t framesPerSample;  // at 48000 Hz
};

class SourceToRenderer : public ::testing::TestWithParam<DurationCase> {};

TEST_P(SourceToRenderer, EveryByteArrivesInSamplesOfTheChosenDuration) {
  const DurationCase c = GetParam();
  // 96123 frames leave a remainder of 123 for each sample length in the table, so the short last
  // sample is tested in every case.
  const std::size_t frames = 48000 * 2 + 123;  // ends in a short sample
  const auto samples = Ramp(frames, 2);
  AudioGraph graph({48000, 2}, BufferProducer(samples, 2),
                   GraphOptions{.sampleDurationMs = c.requestedMs, .recordSamples = true});
  // With no filter given, the source feeds the graph's own renderer directly. InPlaceGraph below
  // puts a filter between them.
  ASSERT_EQ(graph.Connect(nullptr), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  // The three steps before this are asserted because the checks that follow make sense only for a
  // stream that ran to its end.
  ASSERT_EQ(graph.WaitForCompletion(kGuard), StreamOutcome::kEndOfStream);
  EXPECT_EQ(graph.StreamResult(), S_OK);
  EXPECT_TRUE(graph.EndOfStreamRendered());
  graph.Stop();

  const auto rendered = graph.Rendered();
  EXPECT_EQ(rendered.data, Bytes(samples));
  // Rounds the division up so that the short last sample counts. For 480 frames a sample, (96123 +
  // 479) / 480 is 201: 200 full samples and one of 123 frames.
  const std::int64_t expectedSamples =
      (static_cast<std::int64_t>(frames) + c.framesPerSample - 1) / c.framesPerSample;
  EXPECT_EQ(rendered.samples, expectedSamples);
  // The options ask only for recorded samples, but that turns the digest on as well, as the
  // "Samples" case of RecordDetails checks. Both ends therefore hold a digest of the stream.
  EXPECT_EQ(rendered.digest, graph.Delivered().digest);
}

INSTANTIATE_TEST_SUITE_P(Durations, SourceToRenderer,
                         ::testing::Values(DurationCase{10, 480}, DurationCase{100, 4800},
                                           DurationCase{1000, 48000},
                                           DurationCase{1, 480},         // clamped up
                                           DurationCase{5000, 48000}));  // clamped down

// FNV-1a (64-bit), written out independently of StreamRecord.
std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  // The digest of an empty input is this starting value, since the loop then does nothing.
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint8_t byte : bytes) {
    // FNV-1a mixes the byte in before it multiplies; the other order is FNV-1 and gives other
    // digests. The product wraps modulo 2^64, which is well defined for unsigned integers.
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Pairs a set of graph options with what both stream records must then contain.
struct DetailCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the list and made of
  // characters googletest allows in a name.
  const char* name;
  GraphOptions options;
  // Also true when only recordSamples is set, because keeping the samples brings the digest with
  // it.
  bool digests;
  bool keepsBytes;
};

class RecordDetails : public ::testing::TestWithParam<DetailCase> {};

TEST_P(RecordDetails, BothEndsKeepWhatWasAskedForAndAlwaysCount) {
  const DetailCase c = GetParam();
  // 14417 frames at the default sample duration make three samples of 4800 frames and a last one
  // of 17, hence the count of 4 below.
  const auto samples = Ramp(4800 * 3 + 17, 2);
  AudioGraph graph({48000, 2}, BufferProducer(samples, 2), c.options);
  ASSERT_EQ(graph.Connect(nullptr), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  ASSERT_EQ(graph.WaitForCompletion(kGuard), StreamOutcome::kEndOfStream);
  graph.Stop();

  const auto bytes = Bytes(samples);
  // The source's record and the renderer's record must meet the same expectations, as nothing
  // between them changes the stream.
  for (const auto& record : {graph.Delivered(), graph.Rendered()}) {
    EXPECT_EQ(record.samples, 4);
    EXPECT_EQ(record.bytes, static_cast<std::int64_t>(bytes.size()));
    // A record that was not asked for a digest keeps the empty value, although its sample and byte
    // counts still advance.
    EXPECT_EQ(record.digest, c.digests ? Fnv1a(bytes) : tessaly::graph::StreamRecord::kEmptyDigest);
    EXPECT_EQ(record.data, c.keepsBytes ? bytes : std::vector<std::uint8_t>{});
    // Identities are kept together with the bytes. Asking for the digest alone stores neither.
    EXPECT_EQ(record.sampleIdentities.size(), c.keepsBytes ? 4u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, RecordDetails,
    ::testing::Values(DetailCase{"CountsByDefault", GraphOptions{}, false, false},
                      DetailCase{"Digest", GraphOptions{.digestBytes = true}, true, false},
                      DetailCase{"Samples", GraphOptions{.recordSamples = true}, true, true},
                      DetailCase{"Both", GraphOptions{.digestBytes = true, .recordSamples = true},
                                 true, true}),
    [](const ::testing::TestParamInfo<DetailCase>& info) { return std::string(info.param.name); });

// Supplies a recording filter to place between source and renderer. Each test creates its graph as
// a local, so the graph is destroyed before the fixture lets go of the filter.
class InPlaceGraph : public ::testing::Test {
 protected:
  InPlaceGraph() {
    auto* filter = new CRecordingFilter();
    filterObject_ = ComPtr<IBaseFilter>(filter);
    filter_ = filter;
  }

  // Uses EXPECT because googletest's ASSERT macros return without a value and so cannot stand in a
  // function that returns one.
  ComPtr<IPin> Pin(LPCWSTR name) {
    ComPtr<IPin> pin;
    EXPECT_EQ(filterObject_->FindPin(name, pin.Receive()), S_OK);
    return pin;
  }

  ComPtr<IBaseFilter> filterObject_;
  // A plain pointer for reaching the recorder's own methods. filterObject_ holds the reference
  // that keeps the object alive.
  CRecordingFilter* filter_;
};

TEST_F(InPlaceGraph, TheVerySameSamplesTravelThroughUnchanged) {
  const auto samples = Ramp(48000, 2);
  AudioGraph graph({48000, 2}, BufferProducer(samples, 2), GraphOptions{.recordSamples = true});
  ASSERT_EQ(graph.Connect(filterObject_.Get()), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  ASSERT_EQ(graph.WaitForCompletion(kGuard), StreamOutcome::kEndOfStream);
  graph.Stop();

  const auto delivered = graph.Delivered();
  const auto rendered = graph.Rendered();
  EXPECT_EQ(rendered.data, Bytes(samples));
  // Identities tell sample objects apart, not contents, so a filter that passed on a copy with
  // equal bytes would fail here.
  EXPECT_EQ(rendered.sampleIdentities, delivered.sampleIdentities);
  EXPECT_EQ(filter_->Transformed(), delivered.sampleIdentities);
  EXPECT_EQ(filter_->Count("StartStreaming"), 1);
  EXPECT_EQ(filter_->Count("EndOfStream"), 1);
  EXPECT_EQ(filter_->Count("StopStreaming"), 1);
  const auto calls = filter_->Calls();
  ASSERT_FALSE(calls.empty());
  // Being the last recorded call shows that no Transform came after streaming had stopped.
  EXPECT_EQ(calls.back(), "StopStreaming");
}

TEST_F(InPlaceGraph, SamplesCarryTheStreamTimeOfTheirFirstAndPastTheirLastFrame) {
  // 23 ms at 48 kHz is 1104 frames a sample; 2.5 samples of audio.
  constexpr std::int64_t kFramesPerSample = 1104;
  // 1104 * 5 / 2 is 2760 frames: two full samples and one of 552 frames.
  const auto samples = Ramp(kFramesPerSample * 5 / 2, 2);
  AudioGraph graph({48000, 2}, BufferProducer(samples, 2), GraphOptions{.sampleDurationMs = 23});
  ASSERT_EQ(graph.Connect(filterObject_.Get()), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  ASSERT_EQ(graph.WaitForCompletion(kGuard), StreamOutcome::kEndOfStream);
  graph.Stop();

  // In 100-ns units, truncated: frame f starts at f * 10^7 / 48000.
  using Times = CRecordingFilter::SampleTimes;
  // The end times come from the frames passed so far: 1104 frames give 230000, 2208 give 460000
  // and 2760 give 575000. The short sample ends where its audio ends, not after a full 23 ms.
  const std::vector<Times> expected = {
      {true, 0, 230000}, {true, 230000, 460000}, {true, 460000, 575000},  // the short last sample
  };
  EXPECT_EQ(filter_->Times(), expected);
}

TEST(PcmSourceTimes, TruncatedFromTheFramePositionSoTheyNeverDrift) {
  // At 44.1 kHz an 11 ms sample (485 frames) lasts 109977.3 units: each time
  // is truncated from the frame position, so by the fourth sample the times
  // are one unit later than a sum of truncated durations would make them.
  const auto samples = Ramp(485 * 5, 2);
  // The fixture's default filter refuses 44100 Hz, so this test makes one for that rate. The
  // ComPtr on the next line owns it.
  auto* filter = new CRecordingFilter(44100);
  const ComPtr<IBaseFilter> object(filter);
  AudioGraph graph({44100, 2}, BufferProducer(samples, 2), GraphOptions{.sampleDurationMs = 11});
  ASSERT_EQ(graph.Connect(object.Get()), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  ASSERT_EQ(graph.WaitForCompletion(kGuard), StreamOutcome::kEndOfStream);
  graph.Stop();
  using Times = CRecordingFilter::SampleTimes;
  // The fourth end time is the telling one: 1940 * 10^7 / 44100 is 439909.3, truncated to 439909,
  // while four times 109977 is only 439908.
  const std::vector<Times> expected = {{true, 0, 109977},
                                       {true, 109977, 219954},
                                       {true, 219954, 329931},
                                       {true, 329931, 439909},
                                       {true, 439909, 549886}};
  EXPECT_EQ(filter->Times(), expected);
}

TEST_F(InPlaceGraph, BothPinsUseTheFiltersInputCheck) {
  const CMediaType accepted = tessaly::dshow::MakePcmMediaType(48000, 2, 16);
  const CMediaType refused = tessaly::dshow::MakePcmMediaType(44100, 2, 16);
  for (LPCWSTR name : {L"Input", L"Output"}) {
    const auto pin = Pin(name);
    // Taken after the pin has been fetched and compared as a difference, so earlier checks of the
    // type do not disturb the result.
    const int before = filter_->Count("CheckInputType");
    EXPECT_EQ(pin->QueryAccept(&accepted), S_OK);
    // S_FALSE is a success code, so a refusal has to be compared exactly; FAILED() would not
    // notice it.
    EXPECT_EQ(pin->QueryAccept(&refused), S_FALSE);
    EXPECT_EQ(filter_->Count("CheckInputType"), before + 2);
  }
}

TEST_F(InPlaceGraph, ARefusedFormatLeavesNothingConnected) {
  // The source offers 44100 Hz, which the fixture's filter does not accept.
  AudioGraph graph({44100, 2}, BufferProducer(Ramp(100, 2), 2));
  EXPECT_EQ(graph.Connect(filterObject_.Get()), E_INVALIDARG);
  ComPtr<IPin> peer;
  // Both ends are asked because a pin keeps its own record of its peer; a half-undone connection
  // would leave one of them set.
  EXPECT_EQ(Pin(L"Input")->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(graph.SourcePin()->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);
}

TEST_F(InPlaceGraph, TheOutputConnectsOnlyAfterTheInputAndWithItsType) {
  AudioGraph graph({48000, 2}, BufferProducer(Ramp(100, 2), 2));
  const auto output = Pin(L"Output");
  // Even a type the filter accepts is refused here: until the input is connected there is no
  // format for the output to pass on.
  EXPECT_EQ(output->Connect(graph.RendererPin(), &graph.MediaType()), VFW_E_NOT_CONNECTED);
  ASSERT_EQ(graph.SourcePin()->Connect(Pin(L"Input").Get(), nullptr), S_OK);

  // Differs from the input's type only in its channel count. An in-place filter cannot convert, so
  // the output must refuse it.
  CMediaType otherChannels = tessaly::dshow::MakePcmMediaType(48000, 1, 16);
  EXPECT_EQ(output->Connect(graph.RendererPin(), &otherChannels), VFW_E_TYPE_NOT_ACCEPTED);
  // With a null type the pins settle on one themselves, and the comparison below shows that it is
  // the input's.
  EXPECT_EQ(output->Connect(graph.RendererPin(), nullptr), S_OK);
  AM_MEDIA_TYPE type{};
  ASSERT_EQ(output->ConnectionMediaType(&type), S_OK);
  EXPECT_EQ(CMediaType(type), CMediaType(graph.MediaType()));
  // ConnectionMediaType fills in a copy with its own format block, which the caller has to free.
  FreeMediaType(type);
  // The graph's destructor breaks these connections.
  ASSERT_EQ(graph.Connect(nullptr), S_OK);
}

TEST_F(InPlaceGraph, StopInMidStreamStopsStreamingAfterTheLastTransform) {
  tessaly::test::EndlessProducer producer(5, [](std::int64_t) { return std::int16_t{1000}; });
  AudioGraph graph({48000, 2}, producer.Producer(), GraphOptions{.sampleDurationMs = 10});
  ASSERT_EQ(graph.Connect(filterObject_.Get()), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  // Makes sure audio is flowing before Stop is called. Without the wait, Stop could come first and
  // no Transform would have been recorded.
  producer.WaitUntilReached();

  // Stop is called from a thread other than the one that called Run. The immediate join means that
  // Stop has returned before anything is checked.
  std::thread application([&graph] { graph.Stop(); });
  application.join();
  EXPECT_EQ(graph.WaitForCompletion(kGuard), StreamOutcome::kStopped);
  EXPECT_FALSE(graph.EndOfStreamRendered());

  const auto calls = filter_->Calls();
  EXPECT_EQ(filter_->Count("StopStreaming"), 1);
  EXPECT_EQ(filter_->Count("EndOfStream"), 0);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "StopStreaming");
  EXPECT_GE(filter_->Count("Transform"), 1);
  // Not an equality: a sample can be transformed and then fail to reach the renderer's record
  // because the graph is stopping.
  EXPECT_LE(graph.Rendered().samples, filter_->Count("Transform"));
}

TEST_F(InPlaceGraph, AProducerErrorEndsTheStreamWithoutEndOfStream) {
  // Captured by reference and counted while the graph streams, so it has to outlive the graph,
  // which is declared after it.
  int calls = 0;
  PcmProducer failing = [&calls](std::int16_t* out, std::int64_t frames) -> std::int64_t {
    // Calls 1 to 3 fill their buffers and the fourth reports an error through a negative count.
    if (++calls > 3) return -1;
    std::fill_n(out, frames * 2, std::int16_t{0});
    return frames;
  };
  AudioGraph graph({48000, 2}, failing);
  ASSERT_EQ(graph.Connect(filterObject_.Get()), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  EXPECT_EQ(graph.WaitForCompletion(kGuard), StreamOutcome::kFailed);
  EXPECT_TRUE(FAILED(graph.StreamResult()));
  EXPECT_FALSE(graph.EndOfStreamRendered());
  // The samples made before the error still arrive, one for each successful call.
  EXPECT_EQ(graph.Rendered().samples, 3);
  EXPECT_EQ(filter_->Count("EndOfStream"), 0);
}

TEST_F(InPlaceGraph, ASecondRunStreamsTheNewProducerFromAFreshRecord) {
  AudioGraph graph({48000, 2}, BufferProducer(Ramp(9600, 2), 2));
  ASSERT_EQ(graph.Connect(filterObject_.Get()), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  ASSERT_EQ(graph.WaitForCompletion(kGuard), StreamOutcome::kEndOfStream);
  // The first stream is stopped completely before its producer is replaced.
  ASSERT_EQ(graph.Stop(), S_OK);
  EXPECT_EQ(graph.Rendered().samples, 2);

  const auto second = Ramp(4800 * 3, 2);
  graph.SetProducer(BufferProducer(second, 2));
  ASSERT_EQ(graph.Run(), S_OK);
  ASSERT_EQ(graph.WaitForCompletion(kGuard), StreamOutcome::kEndOfStream);
  ASSERT_EQ(graph.Stop(), S_OK);
  // 14400 frames make three samples. A record carried over from the first run would show five.
  EXPECT_EQ(graph.Rendered().samples, 3);
  // size() counts 16-bit values: 28800 of them are 57600 bytes.
  EXPECT_EQ(graph.Rendered().bytes, static_cast<std::int64_t>(second.size() * 2));
  // Unlike the graph's records, the filter's call counts run on across both streams.
  EXPECT_EQ(filter_->Count("StartStreaming"), 2);
  EXPECT_EQ(filter_->Count("StopStreaming"), 2);
  EXPECT_EQ(filter_->Count("EndOfStream"), 2);
}

TEST_F(InPlaceGraph, SamplesAreRefusedWhileStopped) {
  AudioGraph graph({48000, 2}, BufferProducer(Ramp(100, 2), 2));
  ASSERT_EQ(graph.Connect(filterObject_.Get()), S_OK);
  ComPtr<IMemInputPin> input;
  ASSERT_EQ(Pin(L"Input")->QueryInterface(IID_IMemInputPin, input.ReceiveVoid()), S_OK);
  ComPtr<IMemAllocator> allocator;
  ASSERT_EQ(input->GetAllocator(allocator.Receive()), S_OK);
  // The graph is not running, so the test commits the allocator itself; a decommitted allocator
  // hands out no buffers.
  ASSERT_EQ(allocator->Commit(), S_OK);
  ComPtr<IMediaSample> sample;
  ASSERT_EQ(allocator->GetBuffer(sample.Receive(), nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(input->Receive(sample.Get()), VFW_E_WRONG_STATE);
  // A null sample is reported as such even while stopped, rather than as a wrong state.
  EXPECT_EQ(input->Receive(nullptr), E_POINTER);
  EXPECT_EQ(filter_->Count("Transform"), 0);
  // The buffer goes back first so that Decommit can free the memory at once instead of waiting for
  // it to be returned.
  sample.Reset();
  allocator->Decommit();
}

}  // namespace
