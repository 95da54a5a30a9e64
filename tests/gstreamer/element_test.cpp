// SPDX-License-Identifier: MIT
// The element in a harness: what it links with, that buffers leave untouched,
// one result per stream with the analyzer's own results, and its properties.
#include <gst/check/gstharness.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "gstreamer/tessaly_cut_element.h"
#include "tests/gstreamer/element_support.h"
#include "tests/support/pcm_synthesis.h"
#include "tests/support/temporary_directory.h"

namespace tessaly::test {
namespace {

// gst_init, and "tessalycut" registered from the element linked into the test.
void InitGstreamerWithElement() {
  static std::once_flag once;
  std::call_once(once, [] {
    InitGstreamerForTests();
    gst_element_register(nullptr, "tessalycut", GST_RANK_NONE, GST_TYPE_TESSALY_CUT);
  });
}

std::string StereoCaps(int rate) {
  return "audio/x-raw, format=S16LE, layout=interleaved, channels=2, rate=" + std::to_string(rate);
}

// A harness around a new element with a bus to collect its messages.
class ElementHarness {
 public:
  explicit ElementHarness(int rate = 48000) : rate_(rate) {
    InitGstreamerWithElement();
    harness_ = gst_harness_new("tessalycut");
    bus_ = gst_bus_new();
    gst_element_set_bus(harness_->element, bus_);
    gst_harness_set_src_caps_str(harness_, StereoCaps(rate).c_str());
  }
  ~ElementHarness() {
    gst_harness_teardown(harness_);
    gst_object_unref(bus_);
  }
  ElementHarness(const ElementHarness&) = delete;
  ElementHarness& operator=(const ElementHarness&) = delete;

  GstElement* Element() const { return harness_->element; }
  GstHarness* Get() const { return harness_; }

  // Pushes `samples` in buffers of `framesPerBuffer` stereo frames and drops
  // what comes out.
  void Push(const std::vector<std::int16_t>& samples, std::size_t framesPerBuffer) {
    const std::size_t step = framesPerBuffer * 2;
    for (std::size_t first = 0; first < samples.size(); first += step) {
      const std::size_t count = std::min(step, samples.size() - first);
      GstBuffer* buffer = gst_buffer_new_memdup(samples.data() + first, count * 2);
      ASSERT_EQ(gst_harness_push(harness_, buffer), GST_FLOW_OK);
      gst_buffer_unref(gst_harness_pull(harness_));
    }
  }
  // Pushes the bytes of `samples` in buffers whose sizes go round `pieces`,
  // cut anywhere, not only between frames.
  void PushCut(const std::vector<std::int16_t>& samples, const std::vector<std::size_t>& pieces) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
    const std::size_t total = samples.size() * sizeof(std::int16_t);
    for (std::size_t at = 0, next = 0; at < total; next = (next + 1) % pieces.size()) {
      const std::size_t size = std::min(pieces[next], total - at);
      ASSERT_EQ(gst_harness_push(harness_, gst_buffer_new_memdup(bytes + at, size)), GST_FLOW_OK);
      gst_buffer_unref(gst_harness_pull(harness_));
      at += size;
    }
  }
  // Pushes one buffer of `size` bytes of silence (no memory at all when 0).
  void PushBytes(std::size_t size) {
    GstBuffer* buffer =
        size == 0 ? gst_buffer_new() : gst_buffer_new_allocate(nullptr, size, nullptr);
    if (size > 0) gst_buffer_memset(buffer, 0, 0, size);
    ASSERT_EQ(gst_harness_push(harness_, buffer), GST_FLOW_OK);
    gst_buffer_unref(gst_harness_pull(harness_));
  }
  void EndStream() { ASSERT_TRUE(gst_harness_push_event(harness_, gst_event_new_eos())); }

  // Every result message posted so far, oldest first.
  std::vector<ResultFields> TakeResults() {
    Drain();
    return std::exchange(results_, {});
  }

  // The text of every warning posted so far, oldest first.
  std::vector<std::string> TakeWarnings() {
    Drain();
    return std::exchange(warnings_, {});
  }

  void SetState(GstState state) {
    ASSERT_NE(gst_element_set_state(harness_->element, state), GST_STATE_CHANGE_FAILURE);
  }

  // READY ends the stream; back in PLAYING a new one starts, with its own
  // stream-start, caps and segment, as a pipeline sends them.
  void RestartStream() {
    SetState(GST_STATE_READY);
    SetState(GST_STATE_PLAYING);
    ++streams_;
    const std::string id = "stream-" + std::to_string(streams_);
    ASSERT_TRUE(gst_harness_push_event(harness_, gst_event_new_stream_start(id.c_str())));
    gst_harness_set_src_caps_str(harness_, StereoCaps(rate_).c_str());
  }

 private:
  // Sorts the messages on the bus into results and warnings.
  void Drain() {
    while (GstMessage* message = gst_bus_pop(bus_)) {
      if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        const auto fields = ReadResult(gst_message_get_structure(message));
        EXPECT_TRUE(fields.has_value()) << "an element message that is not a whole result";
        if (fields) results_.push_back(*fields);
      } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
        GError* error = nullptr;
        gst_message_parse_warning(message, &error, nullptr);
        warnings_.emplace_back(error != nullptr ? error->message : "");
        g_clear_error(&error);
      }
      gst_message_unref(message);
    }
  }

  int rate_;
  int streams_ = 1;
  std::vector<ResultFields> results_;
  std::vector<std::string> warnings_;
  GstHarness* harness_ = nullptr;
  GstBus* bus_ = nullptr;
};

// ---------------------------------------------------------------------------
// Negotiation

struct CapsCase {
  const char* caps;
  bool accepted;
};

class Negotiation : public ::testing::TestWithParam<CapsCase> {};

TEST_P(Negotiation, SinkAcceptsOnlySixteenBitStereoAtTheTwoRates) {
  InitGstreamerWithElement();
  GstElement* element = gst_element_factory_make("tessalycut", nullptr);
  ASSERT_NE(element, nullptr);
  GstPad* sink = gst_element_get_static_pad(element, "sink");
  GstPad* source = gst_element_get_static_pad(element, "src");
  GstCaps* caps = gst_caps_from_string(GetParam().caps);
  EXPECT_EQ(gst_pad_query_accept_caps(sink, caps) != FALSE, GetParam().accepted);
  EXPECT_EQ(gst_pad_query_accept_caps(source, caps) != FALSE, GetParam().accepted);
  gst_caps_unref(caps);
  gst_object_unref(sink);
  gst_object_unref(source);
  gst_object_unref(element);
}

INSTANTIATE_TEST_SUITE_P(
    Caps, Negotiation,
    ::testing::Values(
        CapsCase{"audio/x-raw, format=S16LE, layout=interleaved, channels=2, rate=48000", true},
        CapsCase{"audio/x-raw, format=S16LE, layout=interleaved, channels=2, rate=44100", true},
        CapsCase{"audio/x-raw, format=S16LE, layout=interleaved, channels=1, rate=48000", false},
        CapsCase{"audio/x-raw, format=U8, layout=interleaved, channels=2, rate=48000", false},
        CapsCase{"audio/x-raw, format=S16LE, layout=interleaved, channels=2, rate=22050", false},
        CapsCase{"audio/x-raw, format=S16LE, layout=interleaved, channels=6, rate=48000", false},
        CapsCase{"audio/x-raw, format=S16BE, layout=interleaved, channels=2, rate=48000", false},
        CapsCase{"audio/x-raw, format=S16LE, layout=non-interleaved, channels=2, rate=48000",
                 false},
        CapsCase{"audio/x-raw, format=F32LE, layout=interleaved, channels=2, rate=48000", false}));

// Mono 8-bit 22050 Hz only links with a converter in front, and then it does.
TEST(Negotiation, LinksBehindConvertersAndNotWithout) {
  InitGstreamerWithElement();
  const char* kSource =
      "audiotestsrc num-buffers=5 ! audio/x-raw, format=U8, channels=1, rate=22050 ! ";
  for (const bool converted : {false, true}) {
    const std::string description = std::string(kSource) +
                                    (converted ? "audioconvert ! audioresample ! " : "") +
                                    "tessalycut ! fakesink";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    ASSERT_NE(pipeline, nullptr) << (error ? error->message : "");
    g_clear_error(&error);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 10 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(GST_MESSAGE_TYPE(end), converted ? GST_MESSAGE_EOS : GST_MESSAGE_ERROR)
        << description;
    gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
}

// ---------------------------------------------------------------------------
// Pass-through

TEST(PassThrough, TheSameBufferLeavesWithItsMemoryTimesAndBytes) {
  for (const bool enabled : {true, false}) {
    ElementHarness harness;
    g_object_set(harness.Element(), "enabled", enabled ? TRUE : FALSE, nullptr);
    const auto samples = PcmBuilder(48000).Noise(0.5, 9000, Channels::kStereo).Samples();
    GstBuffer* in = gst_buffer_new_memdup(samples.data(), samples.size() * 2);
    GST_BUFFER_PTS(in) = 3 * GST_SECOND;
    GST_BUFFER_DURATION(in) = GST_SECOND / 2;
    GST_BUFFER_OFFSET(in) = 144000;
    GstMemory* memory = gst_buffer_peek_memory(in, 0);
    gst_buffer_ref(in);  // kept to compare with what leaves
    ASSERT_EQ(gst_harness_push(harness.Get(), in), GST_FLOW_OK);
    GstBuffer* out = gst_harness_pull(harness.Get());
    EXPECT_EQ(out, in);
    EXPECT_EQ(gst_buffer_peek_memory(out, 0), memory);
    EXPECT_EQ(GST_BUFFER_PTS(out), 3 * GST_SECOND);
    EXPECT_EQ(GST_BUFFER_DURATION(out), GST_SECOND / 2);
    EXPECT_EQ(GST_BUFFER_OFFSET(out), 144000u);
    GstMapInfo map;
    ASSERT_TRUE(gst_buffer_map(out, &map, GST_MAP_READ));
    ASSERT_EQ(map.size, samples.size() * 2);
    EXPECT_EQ(std::memcmp(map.data, samples.data(), map.size), 0);
    gst_buffer_unmap(out, &map);
    gst_buffer_unref(out);
    gst_buffer_unref(in);
  }
}

// ---------------------------------------------------------------------------
// One finish per stream

struct StreamCase {
  int rate;
  int mode;
  std::size_t framesPerBuffer;
};

class Streams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streams, EndOfStreamPostsTheAnalyzersResultsOnceAndASecondStreamStandsAlone) {
  const StreamCase c = GetParam();
  const auto samples = RecordingWithBreak(c.rate);
  const ResultFields expected = AnalyseDirectly(samples, c.rate, c.mode, c.framesPerBuffer);
  ASSERT_FALSE(expected.commercial.empty()) << "the recording has a break to find";

  ElementHarness harness(c.rate);
  g_object_set(harness.Element(), "mode", c.mode, nullptr);
  for (int stream = 0; stream < 2; ++stream) {
    harness.Push(samples, c.framesPerBuffer);
    harness.EndStream();
    auto results = harness.TakeResults();
    ASSERT_EQ(results.size(), 1u) << "stream " << stream;
    EXPECT_EQ(results[0], expected) << "stream " << stream;

    // The stop after end of stream finishes nothing more.
    harness.RestartStream();
    EXPECT_TRUE(harness.TakeResults().empty());
  }

  GstStructure* last = nullptr;
  g_object_get(harness.Element(), "last-result", &last, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(ReadResult(last), expected);
  // The text form (gst-launch-1.0 -m, logs) reads back to the same doubles.
  gchar* text = gst_structure_to_string(last);
  GstStructure* parsed = gst_structure_from_string(text, nullptr);
  ASSERT_NE(parsed, nullptr) << text;
  EXPECT_EQ(ReadResult(parsed), expected) << text;
  gst_structure_free(parsed);
  g_free(text);
  gst_structure_free(last);
}

INSTANTIATE_TEST_SUITE_P(RatesModesAndBuffers, Streams,
                         ::testing::Values(StreamCase{48000, 10, 4800}, StreamCase{44100, 10, 441},
                                           StreamCase{48000, 11, 1000},
                                           StreamCase{44100, 11, 44100}));

// Upstream may cut the stream anywhere (filesrc blocksize=4097): a frame cut
// short is completed by the next buffer, so every split of the same bytes
// gives the analyzer's result for the same audio in whole frames.
struct SplitCase {
  const char* name;
  std::vector<std::size_t> pieces;  // buffer sizes in bytes, round and round
  int mode = 10;
  friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }
};

std::vector<std::size_t> RandomPieces(std::size_t count) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> size(1, 4097);
  std::vector<std::size_t> pieces(count);
  for (auto& piece : pieces) piece = size(random);
  return pieces;
}

class Splits : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splits, EverySplitOfTheSameBytesGivesTheSameResult) {
  const SplitCase c = GetParam();
  const auto samples = RecordingWithBreak(48000);
  const ResultFields expected = AnalyseDirectly(samples, 48000, c.mode, 4800);
  ASSERT_FALSE(expected.commercial.empty()) << "the recording has a break to find";

  ElementHarness harness;
  g_object_set(harness.Element(), "mode", c.mode, nullptr);
  harness.PushCut(samples, c.pieces);
  harness.EndStream();
  const auto results = harness.TakeResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], expected);
  EXPECT_TRUE(harness.TakeWarnings().empty());
}

INSTANTIATE_TEST_SUITE_P(
    BufferSizes, Splits,
    ::testing::Values(SplitCase{"WholeFrames4096", {4096}}, SplitCase{"Blocksize4097", {4097}},
                      SplitCase{"Blocksize1001", {1001}}, SplitCase{"OneByteThen4097", {1, 4097}},
                      SplitCase{"TwoBytesThen4095", {2, 4095}},
                      SplitCase{"ThreeBytesThen1001", {3, 1001, 4093}},
                      SplitCase{"RandomFrom1To4097", RandomPieces(97)},
                      SplitCase{"ModeElevenBlocksize4097", {4097}, 11},
                      SplitCase{"ModeElevenRandom", RandomPieces(89), 11}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// The bytes after a flush or a discontinuity do not continue a frame cut
// short before it: they start frames of their own.
TEST(Splits, AFlushOrADiscontinuityDropsAFrameCutShort) {
  const auto samples = RecordingWithBreak(48000);
  const ResultFields expected = AnalyseDirectly(samples, 48000, 10, 4800);
  for (const bool flush : {true, false}) {
    SCOPED_TRACE(flush ? "flush" : "discontinuity");
    ElementHarness harness;
    harness.PushBytes(2);
    if (flush) {
      ASSERT_TRUE(gst_harness_push_event(harness.Get(), gst_event_new_flush_start()));
      ASSERT_TRUE(gst_harness_push_event(harness.Get(), gst_event_new_flush_stop(TRUE)));
      GstSegment segment;
      gst_segment_init(&segment, GST_FORMAT_TIME);
      ASSERT_TRUE(gst_harness_push_event(harness.Get(), gst_event_new_segment(&segment)));
    }
    const std::size_t first = 4800 * 2;
    GstBuffer* gap = gst_buffer_new_memdup(samples.data(), first * sizeof(std::int16_t));
    if (!flush) GST_BUFFER_FLAG_SET(gap, GST_BUFFER_FLAG_DISCONT);
    ASSERT_EQ(gst_harness_push(harness.Get(), gap), GST_FLOW_OK);
    gst_buffer_unref(gst_harness_pull(harness.Get()));
    harness.Push({samples.begin() + first, samples.end()}, 4800);
    harness.EndStream();
    const auto results = harness.TakeResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], expected);
  }
}

// A stream with no whole frame was not analysed; two empty lists would say
// that it was, and that it has no break.
struct UnanalysedCase {
  const char* name;
  std::vector<std::size_t> buffers;  // their sizes in bytes
  bool result;                       // a result is posted (else a warning)
  friend void PrintTo(const UnanalysedCase& c, std::ostream* out) { *out << c.name; }
};

class Unanalysed : public ::testing::TestWithParam<UnanalysedCase> {};

TEST_P(Unanalysed, AStreamWithoutAWholeFrameWarnsInsteadOfReportingNoBreak) {
  const UnanalysedCase c = GetParam();
  ElementHarness harness;
  for (int stream = 0; stream < 2; ++stream) {
    for (const std::size_t size : c.buffers) harness.PushBytes(size);
    harness.EndStream();
    const auto results = harness.TakeResults();
    const auto warnings = harness.TakeWarnings();
    EXPECT_EQ(results.size(), c.result ? 1u : 0u) << "stream " << stream;
    ASSERT_EQ(warnings.size(), c.result ? 0u : 1u) << "stream " << stream;
    if (!c.result) {
      EXPECT_NE(warnings[0].find("no whole 16-bit stereo frame"), std::string::npos) << warnings[0];
    }
    // The stop after end of stream posts nothing more.
    harness.RestartStream();
    EXPECT_TRUE(harness.TakeResults().empty());
    EXPECT_TRUE(harness.TakeWarnings().empty());
  }
  GstStructure* last = nullptr;
  g_object_get(harness.Element(), "last-result", &last, nullptr);
  EXPECT_EQ(last != nullptr, c.result);
  if (last != nullptr) gst_structure_free(last);
}

INSTANTIATE_TEST_SUITE_P(Streams, Unanalysed,
                         ::testing::Values(UnanalysedCase{"OneEmptyBuffer", {0}, false},
                                           UnanalysedCase{"EmptyBuffers", {0, 0, 0}, false},
                                           UnanalysedCase{"ThreeBytes", {3}, false},
                                           UnanalysedCase{"ThreeSingleBytes", {1, 1, 1}, false},
                                           UnanalysedCase{"TwoAndOneAroundEmpty", {2, 0, 1}, false},
                                           UnanalysedCase{"OneWholeFrame", {4}, true},
                                           UnanalysedCase{"AFrameFromTwoBuffers", {0, 3, 1}, true}),
                         [](const ::testing::TestParamInfo<UnanalysedCase>& info) {
                           return info.param.name;
                         });

// A stream without buffers at all, as a pipeline that is started and stopped,
// posts nothing.
TEST(Unanalysed, AStreamWithoutBuffersPostsNothing) {
  ElementHarness harness;
  harness.EndStream();
  harness.SetState(GST_STATE_READY);
  EXPECT_TRUE(harness.TakeResults().empty());
  EXPECT_TRUE(harness.TakeWarnings().empty());
}

TEST(Streams, StoppingInMidStreamFinishesWhatWasSeenOnce) {
  const auto samples = RecordingWithBreak(48000);
  const std::vector<std::int16_t> firstPart(samples.begin(), samples.begin() + 48000 * 2 * 150);
  const ResultFields expected = AnalyseDirectly(firstPart, 48000, 10, 4800);

  ElementHarness harness;
  harness.Push(firstPart, 4800);
  EXPECT_TRUE(harness.TakeResults().empty()) << "nothing is posted while the stream runs";
  harness.SetState(GST_STATE_READY);
  auto results = harness.TakeResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], expected);
  harness.SetState(GST_STATE_NULL);
  EXPECT_TRUE(harness.TakeResults().empty());
}

TEST(Streams, DisabledAnalysisPostsNothing) {
  ElementHarness harness;
  g_object_set(harness.Element(), "enabled", FALSE, nullptr);
  harness.Push(RecordingWithBreak(48000), 4800);
  harness.EndStream();
  EXPECT_TRUE(harness.TakeResults().empty());
  GstStructure* last = nullptr;
  g_object_get(harness.Element(), "last-result", &last, nullptr);
  EXPECT_EQ(last, nullptr);
}

// A flushing seek keeps the analysis going: the buffers after it belong to
// the same stream, whose one result covers them all.
TEST(Streams, FlushingKeepsTheAnalysisOfTheStream) {
  const auto samples = RecordingWithBreak(48000);
  const ResultFields expected = AnalyseDirectly(samples, 48000, 10, 4800);
  ElementHarness harness;
  const std::size_t half = samples.size() / 2 / 9600 * 9600;
  harness.Push({samples.begin(), samples.begin() + half}, 4800);
  ASSERT_TRUE(gst_harness_push_event(harness.Get(), gst_event_new_flush_start()));
  ASSERT_TRUE(gst_harness_push_event(harness.Get(), gst_event_new_flush_stop(TRUE)));
  EXPECT_TRUE(harness.TakeResults().empty());
  // The segment is gone after a resetting flush: the harness sends it again.
  GstSegment segment;
  gst_segment_init(&segment, GST_FORMAT_TIME);
  ASSERT_TRUE(gst_harness_push_event(harness.Get(), gst_event_new_segment(&segment)));
  harness.Push({samples.begin() + half, samples.end()}, 4800);
  harness.EndStream();
  const auto results = harness.TakeResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], expected);
}

// ---------------------------------------------------------------------------
// Properties

TEST(Properties, StartOffsetIsKeptInTenthsAndMovesEveryTime) {
  struct Case {
    double given;
    double kept;
  };
  for (const Case c : {Case{12.35, 12.3}, Case{-0.5, -0.5}, Case{-0.05, 0.0}, Case{0.0, 0.0}}) {
    ElementHarness harness;
    g_object_set(harness.Element(), "start-offset", c.given, nullptr);
    double kept = -1.0;
    g_object_get(harness.Element(), "start-offset", &kept, nullptr);
    EXPECT_EQ(kept, c.kept) << c.given;
  }

  const auto samples = RecordingWithBreak(48000);
  const ResultFields plain = AnalyseDirectly(samples, 48000, 10, 4800);
  ElementHarness harness;
  g_object_set(harness.Element(), "start-offset", 12.35, nullptr);
  harness.Push(samples, 4800);
  harness.EndStream();
  const auto results = harness.TakeResults();
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].commercial.size(), plain.commercial.size());
  for (std::size_t i = 0; i < plain.commercial.size(); ++i) {
    EXPECT_DOUBLE_EQ(results[0].commercial[i].start, plain.commercial[i].start + 12.3);
  }
}

TEST(Properties, ParametersApplyInOrderAndAMistypedListChangesNothing) {
  ElementHarness harness;
  g_object_set(harness.Element(), "parameters", "1=15, 7=4,1=16", nullptr);
  gchar* text = nullptr;
  g_object_get(harness.Element(), "parameters", &text, nullptr);
  EXPECT_STREQ(text, "1=15, 7=4,1=16");
  g_free(text);

  for (const char* refused : {"1=", "1=15,,7=4", "x=1", "9=0", "10=11", "1=99999999999"}) {
    g_object_set(harness.Element(), "parameters", refused, nullptr);
    g_object_get(harness.Element(), "parameters", &text, nullptr);
    EXPECT_STREQ(text, "1=15, 7=4,1=16") << refused;
    g_free(text);
  }
  gboolean enabled = FALSE;
  gint mode = 0;
  g_object_get(harness.Element(), "enabled", &enabled, "mode", &mode, nullptr);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(mode, 10);
}

// A parameter reaches the analyzer as it would from any host: the result is
// the analyzer's own with that parameter, and not the one without it.
TEST(Properties, ParametersReachTheAnalyzer) {
  const auto samples = RecordingWithBreak(48000);
  const std::vector<ParameterSetting> longBlocks = {{3, 1}};
  const ResultFields expected = AnalyseDirectly(samples, 48000, 10, 4800, longBlocks);
  ASSERT_NE(expected, AnalyseDirectly(samples, 48000, 10, 4800)) << "the parameter matters here";

  ElementHarness harness;
  g_object_set(harness.Element(), "parameters", "3=1", nullptr);
  harness.Push(samples, 4800);
  harness.EndStream();
  const auto results = harness.TakeResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], expected);
}

TEST(Properties, ModeElevenReadsPentrioCfgFromConfigDir) {
  const auto samples = RecordingWithBreak(48000);
  TemporaryDirectory directory;
  // A configuration whose only profile can never fire.
  directory.Write("Pentrio.cfg", "1001,1\n1002,0,0.8,1.0,0.0\n");

  ElementHarness configured;
  g_object_set(configured.Element(), "mode", 11, "config-dir", directory.Path().c_str(), nullptr);
  ElementHarness builtIn;
  g_object_set(builtIn.Element(), "config-dir", directory.Path().c_str(), "mode", 11, nullptr);
  g_object_set(builtIn.Element(), "config-dir", nullptr, nullptr);  // back to the built-in table
  for (ElementHarness* harness : {&configured, &builtIn}) {
    harness->Push(samples, 4800);
    harness->EndStream();
  }
  const auto configuredResults = configured.TakeResults();
  const auto builtInResults = builtIn.TakeResults();
  ASSERT_EQ(configuredResults.size(), 1u);
  ASSERT_EQ(builtInResults.size(), 1u);
  EXPECT_TRUE(configuredResults[0].commercial.empty());
  EXPECT_EQ(builtInResults[0], AnalyseDirectly(samples, 48000, 11, 4800));
}

// Property changes from other threads while buffers flow: nothing breaks, and
// each stream still ends in exactly one whole result.
TEST(ElementConcurrency, PropertyChangesFromOtherThreadsWhileBuffersFlow) {
  const auto samples = RecordingWithBreak(48000);
  ElementHarness harness;
  TemporaryDirectory directory;
  std::atomic<bool> streaming{true};
  std::vector<std::thread> changers;
  for (unsigned seed = 1; seed <= 3; ++seed) {
    changers.emplace_back([&, seed] {
      std::mt19937 random(seed);
      while (streaming) {
        GObject* element = G_OBJECT(harness.Element());
        switch (random() % 6) {
          case 0:
            g_object_set(element, "mode", 10 + static_cast<int>(random() % 2), nullptr);
            break;
          case 1:
            g_object_set(element, "enabled", (random() % 4) != 0 ? TRUE : FALSE, nullptr);
            break;
          case 2:
            g_object_set(element, "parameters", (random() % 2) != 0 ? "1=15,7=4" : "", nullptr);
            break;
          case 3:
            g_object_set(element, "start-offset", (random() % 100) / 10.0, nullptr);
            break;
          case 4:
            g_object_set(element, "config-dir",
                         (random() % 2) != 0 ? directory.Path().c_str() : nullptr, nullptr);
            break;
          default: {
            GstStructure* last = nullptr;
            g_object_get(element, "last-result", &last, nullptr);
            if (last != nullptr) gst_structure_free(last);
          }
        }
      }
    });
  }
  int results = 0;
  for (int stream = 0; stream < 4; ++stream) {
    // Enabled for the stream's first buffer, so that every stream is analysed.
    harness.Push({samples.begin(), samples.begin() + 9600}, 4800);
    harness.Push(samples, 2400);
    harness.EndStream();
    results += static_cast<int>(harness.TakeResults().size());
    harness.RestartStream();
    results += static_cast<int>(harness.TakeResults().size());
  }
  streaming = false;
  for (auto& changer : changers) changer.join();
  // A stream whose first buffer met a disabled element is never started.
  EXPECT_LE(results, 4);
  EXPECT_GE(results, 1);
}

}  // namespace
}  // namespace tessaly::test
