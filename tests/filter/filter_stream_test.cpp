// SPDX-License-Identifier: MIT
// The filter in a graph and sample by sample: format negotiation, pass-through,
// when the analyzer is initialised, fed and finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "tests/filter/filter_fixture.h"
#include "tests/support/endless_producer.h"
#include "tests/support/pcm_synthesis.h"

namespace tessaly::test {
namespace {

using graph::AudioGraph;
using graph::BufferProducer;
using graph::GraphOptions;
using graph::StreamOutcome;

// Tone with short silences: a recording with breaks, a few seconds long.
std::vector<std::int16_t> ToneWithBreaks(std::int32_t rate) {
  // Each of the three noise spots is framed by silences: one comes before every spot, and the
  // fourth closes the last spot before the final tone.
  PcmBuilder pcm(rate);
  pcm.Tone(2.0, 440.0, 660.0, 9000.0, 7000.0);
  for (int spot = 0; spot < 3; ++spot) pcm.Silence(0.4).Noise(1.0, 6000, Channels::kStereo);
  pcm.Silence(0.4).Tone(1.5, 440.0, 8000.0);
  return pcm.Samples();
}

// Runs `samples` through `filter` to end of stream and stops the graph.
void StreamToEnd(IBaseFilter* filter, const std::vector<std::int16_t>& samples,
                 std::uint32_t rate) {
  AudioGraph graph({rate, 2}, BufferProducer(samples, 2));
  // A fatal assertion leaves only this helper, not the test that called it, so the caller's own
  // checks still run after a failure here.
  ASSERT_EQ(graph.Connect(filter), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  // The wait has to come before Stop, which would otherwise cut the stream short and make the
  // analyzer finish on part of the samples.
  ASSERT_EQ(graph.WaitForCompletion(kStreamGuard), StreamOutcome::kEndOfStream);
  ASSERT_EQ(graph.Stop(), S_OK);
}

// ---------------------------------------------------------------------------
// Negotiation

struct TypeCase {
  const char* name;
  // A function instead of a ready object, so each test builds its own type and no media type is
  // allocated during static initialisation.
  CMediaType (*make)();
  bool accepted;
};

// Takes the type by value, so the caller's copy keeps its block. The new block is zero-filled and
// receives the smaller of both lengths: from the 18 bytes of a WAVEFORMATEX, 40 gives those 18 and
// 22 zeros, while 17 loses the last byte. SetFormat copies the block, so the local vector may go.
CMediaType WithFormatLength(CMediaType type, ULONG length) {
  std::vector<BYTE> block(length, 0);
  std::memcpy(block.data(), type.Format(), std::min<ULONG>(length, type.FormatLength()));
  type.SetFormat(block.data(), length);
  return type;
}

// The accepted rows show what is compared: rate, channels and bit depth, in a block of at least 18
// bytes. The refused rows cover those fields, the major type, subtype and format type, and a short
// or absent block.
const TypeCase kTypeCases[] = {
    {"pcm 44100 stereo 16", [] { return PcmType(44100, 2, 16); }, true},
    {"pcm 48000 stereo 16", [] { return PcmType(48000, 2, 16); }, true},
    {"format tag, alignment and byte rate are not examined",
     [] {
       CMediaType type = PcmType(48000, 2, 16);
       WAVEFORMATEX format;
       std::memcpy(&format, type.Format(), sizeof format);
       format.wFormatTag = 0xFFFE;
       format.nBlockAlign = 0;
       format.nAvgBytesPerSec = 1;
       type.SetFormat(reinterpret_cast<const BYTE*>(&format), sizeof format);
       return type;
     },
     true},
    {"a longer format block", [] { return WithFormatLength(PcmType(44100, 2, 16), 40); }, true},
    {"22050 Hz", [] { return PcmType(22050, 2, 16); }, false},
    {"8-bit mono", [] { return PcmType(48000, 1, 8); }, false},
    {"16-bit mono", [] { return PcmType(48000, 1, 16); }, false},
    {"6 channels", [] { return PcmType(48000, 6, 16); }, false},
    {"24-bit", [] { return PcmType(44100, 2, 24); }, false},
    {"video major type",
     [] {
       CMediaType type = PcmType(48000, 2, 16);
       // The rest of the type stays valid PCM, so the refusal can only come from the major type.
       type.SetType(&MEDIATYPE_Video);
       return type;
     },
     false},
    {"float subtype",
     [] {
       CMediaType type = PcmType(48000, 2, 16);
       type.SetSubtype(&MEDIASUBTYPE_IEEE_FLOAT);
       return type;
     },
     false},
    {"no wave format type",
     [] {
       CMediaType type = PcmType(48000, 2, 16);
       type.SetFormatType(&FORMAT_None);
       return type;
     },
     false},
    {"format block one byte short", [] { return WithFormatLength(PcmType(48000, 2, 16), 17); },
     false},
    {"no format block",
     [] {
       CMediaType type = PcmType(48000, 2, 16);
       // The format type still announces a WAVEFORMATEX, but the block is gone, so the length has
       // to be tested before the block is read.
       type.ResetFormatBuffer();
       return type;
     },
     false},
};

TEST(CutAnalyzerFilterNegotiation, CheckInputTypeAcceptsOnlyStereo16BitPcmAt44100Or48000) {
  for (const TypeCase& c : kTypeCases) {
    // A new filter for each row, since CheckInputType remembers a format it accepted and a later
    // row would meet that state.
    FakeAnalyzerFilter filter;
    const CMediaType type = c.make();
    EXPECT_EQ(filter.raw->CheckInputType(&type), c.accepted ? S_OK : E_INVALIDARG) << c.name;
  }
}

TEST(CutAnalyzerFilterNegotiation, BothPinsAnswerWithTheSameTest) {
  for (const TypeCase& c : kTypeCases) {
    FakeAnalyzerFilter filter;
    const CMediaType type = c.make();
    // Nothing is connected, so the output pin answers by the same rule as the input; once the
    // input is connected, the output refuses a type that differs from the input's.
    for (LPCWSTR name : {L"Input", L"Output"}) {
      com::ComPtr<IPin> pin;
      ASSERT_EQ(filter.object->FindPin(name, pin.Receive()), S_OK);
      EXPECT_EQ(pin->QueryAccept(&type), c.accepted ? S_OK : S_FALSE) << c.name;
    }
  }
}

TEST(CutAnalyzerFilterNegotiation, ARefusedConnectionReportsInvalidArgAndAcceptsNoFormat) {
  FakeAnalyzerFilter filter;
  AudioGraph graph({22050, 2}, BufferProducer(std::vector<std::int16_t>(4410 * 2), 2));
  EXPECT_EQ(graph.Connect(filter.object.Get()), E_INVALIDARG);

  // Nothing was accepted: an enabled filter still does not initialise.
  filter.control->SetParameter(kParameterAnalysisEnabled, 1);
  SampleMaker maker;
  // 400 bytes are 100 stereo frames. The temporary pointer gives the sample back at the end of the
  // statement, so the maker's four buffers are not used up.
  EXPECT_EQ(filter.raw->Transform(maker.Make(400).Get()), S_OK);
  EXPECT_EQ(filter.journal->Count("Init"), 0);
}

TEST(CutAnalyzerFilterNegotiation, TheOutputCarriesTheInputsType) {
  FakeAnalyzerFilter filter;
  AudioGraph graph({48000, 2}, BufferProducer(std::vector<std::int16_t>(960), 2));
  ASSERT_EQ(graph.Connect(filter.object.Get()), S_OK);
  com::ComPtr<IPin> output;
  ASSERT_EQ(filter.object->FindPin(L"Output", output.Receive()), S_OK);
  // A type an unconnected filter would accept, so the refusal comes from the connected input and
  // not from the format test.
  const CMediaType other = PcmType(44100, 2, 16);
  EXPECT_EQ(output->QueryAccept(&other), S_FALSE);
  AM_MEDIA_TYPE type{};
  ASSERT_EQ(output->ConnectionMediaType(&type), S_OK);
  EXPECT_EQ(CMediaType(type), CMediaType(graph.MediaType()));
  // ConnectionMediaType allocates the format block for the caller, who has to free it.
  FreeMediaType(type);
}

// ---------------------------------------------------------------------------
// Pass-through with the real analyzer

struct PassCase {
  bool enabled;
  std::int32_t mode;
  std::uint32_t rate;
};

class CutAnalyzerFilterPassThrough : public ::testing::TestWithParam<PassCase> {};

TEST_P(CutAnalyzerFilterPassThrough, EveryByteLeavesUnchangedInTheSameSample) {
  const PassCase c = GetParam();
  HRESULT hr = S_OK;
  com::ComPtr<IBaseFilter> filter;
  CUnknown* created = CCutAnalyzerFilter::CreateInstance(nullptr, &hr);
  ASSERT_NE(created, nullptr);
  ASSERT_EQ(created->NonDelegatingQueryInterface(IID_IBaseFilter, filter.ReceiveVoid()), S_OK);
  com::ComPtr<ICutAnalyzerControl> control;
  ASSERT_EQ(filter->QueryInterface(IID_ICutAnalyzerControl, control.ReceiveVoid()), S_OK);
  // Set before Run, so the setting holds from the first sample on.
  control->SetParameter(kParameterAnalysisEnabled, c.enabled ? 1 : 0);
  control->SetParameter(kParameterMode, c.mode);

  const auto samples = ToneWithBreaks(static_cast<std::int32_t>(c.rate));
  AudioGraph graph({c.rate, 2}, BufferProducer(samples, 2), GraphOptions{.recordSamples = true});
  ASSERT_EQ(graph.Connect(filter.Get()), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  ASSERT_EQ(graph.WaitForCompletion(kStreamGuard), StreamOutcome::kEndOfStream);
  ASSERT_EQ(graph.Stop(), S_OK);

  const auto rendered = graph.Rendered();
  EXPECT_EQ(rendered.data, BytesOf(samples));
  // Equal identities mean the renderer got the very sample objects the source delivered, so the
  // filter works in place and does not copy into new ones.
  EXPECT_EQ(rendered.sampleIdentities, graph.Delivered().sampleIdentities);
  EXPECT_TRUE(graph.EndOfStreamRendered());
}

INSTANTIATE_TEST_SUITE_P(Modes, CutAnalyzerFilterPassThrough,
                         ::testing::Values(PassCase{false, 10, 48000}, PassCase{true, 10, 48000},
                                           PassCase{true, 10, 44100}, PassCase{true, 11, 44100},
                                           PassCase{true, 11, 48000}));

// ---------------------------------------------------------------------------
// Init, buffers, finish

struct EnableCase {
  const char* name;
  bool setParameter;
  std::int32_t value;
  // Also the expected number of Finish10 calls, since a stream that was initialised is finished
  // once.
  int expectedInits;
};

class CutAnalyzerFilterEnable : public ::testing::TestWithParam<EnableCase> {};

TEST_P(CutAnalyzerFilterEnable, OnlyParameterNineSetToOneStartsTheAnalysis) {
  const EnableCase c = GetParam();
  FakeAnalyzerFilter filter;
  if (c.setParameter) filter.control->SetParameter(kParameterAnalysisEnabled, c.value);
  StreamToEnd(filter.object.Get(), ToneWithBreaks(44100), 44100);

  EXPECT_EQ(filter.journal->Count("Init"), c.expectedInits);
  EXPECT_EQ(filter.journal->Count("Finish10"), c.expectedInits);
  if (c.expectedInits == 0) {
    EXPECT_TRUE(filter.journal->calls.empty());
  } else {
    EXPECT_EQ(filter.journal->initRate, 44100u);
    EXPECT_EQ(filter.journal->initChannels, 2);
    EXPECT_EQ(filter.journal->initBits, 16);
    EXPECT_EQ(filter.journal->calls.front(), "Init");
  }
}

// GoogleTest allows only letters, digits and underscores in these suffixes, so the suffix is built
// from the index and not from the descriptive name.
INSTANTIATE_TEST_SUITE_P(Values, CutAnalyzerFilterEnable,
                         ::testing::Values(EnableCase{"never set", false, 0, 0},
                                           EnableCase{"set to 0", true, 0, 0},
                                           EnableCase{"set to 2", true, 2, 0},
                                           EnableCase{"set to -1", true, -1, 0},
                                           EnableCase{"set to 1", true, 1, 1}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(CutAnalyzerFilter, SamplesBeforeAnAcceptedTypePassUnanalysed) {
  FakeAnalyzerFilter filter;
  filter.control->SetParameter(kParameterAnalysisEnabled, 1);
  SampleMaker maker;
  EXPECT_EQ(filter.raw->Transform(maker.Make(800).Get()), S_OK);
  EXPECT_TRUE(filter.journal->calls.empty());

  const CMediaType type = PcmType(48000, 2, 16);
  // CheckInputType alone stores the accepted format; no connection is needed for the next
  // Transform to initialise the analyzer.
  ASSERT_EQ(filter.raw->CheckInputType(&type), S_OK);
  EXPECT_EQ(filter.raw->Transform(maker.Make(800).Get()), S_OK);
  EXPECT_EQ(filter.raw->Transform(maker.Make(400).Get()), S_OK);
  EXPECT_EQ(filter.journal->calls, (std::vector<std::string>{"Init", "Process10", "Process10"}));
  EXPECT_EQ(filter.journal->initRate, 48000u);
  // 800 + 400 = 1200: the 800 bytes sent before the type was accepted are not made up for.
  EXPECT_EQ(filter.journal->bytesThisStream, 1200);
}

TEST(CutAnalyzerFilter, ANullSampleIsRefusedAfterTheFirstSampleInit) {
  FakeAnalyzerFilter filter;
  filter.control->SetParameter(kParameterAnalysisEnabled, 1);
  const CMediaType type = PcmType(44100, 2, 16);
  ASSERT_EQ(filter.raw->CheckInputType(&type), S_OK);
  // The initialisation runs before the pointer is checked, so the call fails and still leaves an
  // Init in the journal.
  EXPECT_EQ(filter.raw->Transform(nullptr), E_POINTER);
  EXPECT_EQ(filter.journal->calls, (std::vector<std::string>{"Init"}));
}

TEST(CutAnalyzerFilter, EndOfStreamThenStopFinishesExactlyOnce) {
  FakeAnalyzerFilter filter;
  filter.control->SetParameter(kParameterAnalysisEnabled, 1);
  const auto samples = ToneWithBreaks(48000);
  StreamToEnd(filter.object.Get(), samples, 48000);

  const auto& calls = filter.journal->calls;
  EXPECT_EQ(filter.journal->Count("Init"), 1);
  // End of stream finishes the analysis and Stop resets the analyzer; Stop must not finish it
  // again.
  EXPECT_EQ(filter.journal->Count("Finish10"), 1);
  EXPECT_EQ(filter.journal->Count("Reset"), 1);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[calls.size() - 2], "Finish10");
  EXPECT_EQ(calls.back(), "Reset");
  // size() counts 16-bit values, so twice that is the number of bytes; the whole stream was seen.
  EXPECT_EQ(filter.journal->bytesThisStream, static_cast<std::int64_t>(samples.size() * 2));
}

TEST(CutAnalyzerFilter, StopInMidStreamFromAnotherThreadFinishesOnWhatWasSeen) {
  FakeAnalyzerFilter filter;
  filter.control->SetParameter(kParameterAnalysisEnabled, 1);
  // A steady tone until the test has seen eight buffers.
  EndlessProducer tone(8, [](std::int64_t i) { return static_cast<std::int16_t>((i % 64) * 200); });
  AudioGraph graph({48000, 2}, tone.Producer(), GraphOptions{.sampleDurationMs = 20});
  ASSERT_EQ(graph.Connect(filter.object.Get()), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  // Waiting for the eighth buffer guarantees that the stream is under way when Stop arrives from
  // the other thread.
  tone.WaitUntilReached();
  std::thread application([&graph] { EXPECT_EQ(graph.Stop(), S_OK); });
  application.join();
  EXPECT_EQ(graph.WaitForCompletion(kStreamGuard), StreamOutcome::kStopped);

  const auto& calls = filter.journal->calls;
  EXPECT_EQ(filter.journal->Count("Finish10"), 1);
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls.front(), "Init");
  EXPECT_EQ(calls[calls.size() - 2], "Finish10");  // nothing reached the analyzer after it
  EXPECT_EQ(calls.back(), "Reset");
  EXPECT_GE(filter.journal->Count("Process10"), 1);
  // A sample is analysed before it goes downstream, so the analyzer has seen at least what was
  // rendered. Stop may catch a delivered sample before its analysis, so the source's byte count is
  // only an upper limit.
  EXPECT_GE(filter.journal->bytesThisStream, graph.Rendered().bytes);
  EXPECT_LE(filter.journal->bytesThisStream, graph.Delivered().bytes);
}

TEST(CutAnalyzerFilter, ASecondRunStartsANewAnalysisWhoseResultsReplaceTheFirst) {
  FakeAnalyzerFilter filter;
  filter.control->SetParameter(kParameterAnalysisEnabled, 1);
  // 48000 frames of 2 channels and 2 bytes make 192000 bytes, and the second stream's 24000 frames
  // make 96000, so the expected end values tell which run a record came from.
  const std::vector<std::int16_t> first(48000 * 2, 100);
  const std::vector<std::int16_t> second(24000 * 2, -100);
  AudioGraph graph({48000, 2}, BufferProducer(first, 2));
  ASSERT_EQ(graph.Connect(filter.object.Get()), S_OK);

  // Runs one stream and reads back its single programme record.
  const auto runStream = [&](CutResultRecord& record) {
    std::int32_t count = -1;
    ASSERT_EQ(graph.Run(), S_OK);
    ASSERT_EQ(graph.WaitForCompletion(kStreamGuard), StreamOutcome::kEndOfStream);
    ASSERT_EQ(graph.Stop(), S_OK);
    // Taking the count makes the filter fetch the finished run's lists; GetResults alone reads
    // only the copies.
    ASSERT_EQ(filter.control->GetResultCount(kProgrammeSegments, &count), S_OK);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(filter.control->GetResults(kProgrammeSegments, 1, &record), S_OK);
  };

  CutResultRecord record{};
  runStream(record);
  EXPECT_EQ(record.start, 1.0);
  EXPECT_EQ(record.end, 192000.0);

  // The producer is exchanged while the graph is stopped and stays connected, so the second Init
  // relies on the format accepted before the first run.
  graph.SetProducer(BufferProducer(second, 2));
  record = {};
  runStream(record);
  EXPECT_EQ(record.start, 2.0);
  EXPECT_EQ(record.end, 96000.0);
  EXPECT_EQ(filter.journal->Count("Init"), 2);
  EXPECT_EQ(filter.journal->Count("Finish10"), 2);
}

TEST(CutAnalyzerFilter, ModeTwelvePassesAudioWithoutAnalysisOrFinish) {
  FakeAnalyzerFilter filter;
  filter.control->SetParameter(kParameterAnalysisEnabled, 1);
  // The filter keeps the 12 for itself even though the analyzer stays in mode 10, and it is the
  // filter's mode that decides whether a sample is processed.
  EXPECT_EQ(filter.control->SetParameter(kParameterMode, 12), S_OK);
  std::int32_t mode = 0;
  ASSERT_EQ(filter.control->GetParameter(kParameterMode, &mode), S_OK);
  EXPECT_EQ(mode, 10);  // the analyzer refused 12 and reports its own mode

  const auto samples = ToneWithBreaks(44100);
  AudioGraph graph({44100, 2}, BufferProducer(samples, 2), GraphOptions{.recordSamples = true});
  ASSERT_EQ(graph.Connect(filter.object.Get()), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  ASSERT_EQ(graph.WaitForCompletion(kStreamGuard), StreamOutcome::kEndOfStream);
  ASSERT_EQ(graph.Stop(), S_OK);

  EXPECT_EQ(graph.Rendered().data, BytesOf(samples));
  // Init happens on the first sample whatever the mode; nothing follows it.
  EXPECT_EQ(filter.journal->calls, (std::vector<std::string>{"Init"}));
}

TEST(CutAnalyzerFilter, AModeSwitchBetweenSamplesTakesEffectAtOnce) {
  FakeAnalyzerFilter filter;
  filter.control->SetParameter(kParameterAnalysisEnabled, 1);
  const CMediaType type = PcmType(48000, 2, 16);
  ASSERT_EQ(filter.raw->CheckInputType(&type), S_OK);
  SampleMaker maker;
  filter.raw->Transform(maker.Make(400).Get());
  // The mode is looked up for each sample, and a change needs no new Init.
  filter.control->SetParameter(kParameterMode, 11);
  filter.raw->Transform(maker.Make(400).Get());
  filter.control->SetParameter(kParameterMode, 10);
  filter.raw->Transform(maker.Make(400).Get());
  filter.control->SetParameter(kParameterMode, 11);
  filter.raw->Transform(maker.Make(400).Get());
  // The finish follows the mode in force at the end of the stream, here 11, although two of the
  // four samples were analysed in mode 10.
  EXPECT_EQ(filter.raw->EndOfStream(), S_OK);
  EXPECT_EQ(filter.raw->StopStreaming(), S_OK);

  EXPECT_EQ(filter.journal->calls,
            (std::vector<std::string>{"Init", "Process10", "Process11", "Process10", "Process11",
                                      "Finish11", "Reset"}));
}

TEST(CutAnalyzerFilter, AfterReleaseAnalyzerAudioPassesThroughUnanalysed) {
  FakeAnalyzerFilter filter;
  filter.control->SetParameter(kParameterAnalysisEnabled, 1);
  EXPECT_EQ(filter.control->ReleaseAnalyzer(), S_OK);
  // The test shares ownership of the journal, so it can still be read after the fake analyzer is
  // gone.
  EXPECT_TRUE(filter.journal->destroyed);
  EXPECT_EQ(filter.control->ReleaseAnalyzer(), S_OK);

  const auto samples = ToneWithBreaks(48000);
  AudioGraph graph({48000, 2}, BufferProducer(samples, 2), GraphOptions{.recordSamples = true});
  ASSERT_EQ(graph.Connect(filter.object.Get()), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  ASSERT_EQ(graph.WaitForCompletion(kStreamGuard), StreamOutcome::kEndOfStream);
  ASSERT_EQ(graph.Stop(), S_OK);
  EXPECT_EQ(graph.Rendered().data, BytesOf(samples));
  // Parameter 9 was set to 1, yet without an analyzer not even an Init is recorded.
  EXPECT_TRUE(filter.journal->calls.empty());
}

}  // namespace
}  // namespace tessaly::test
