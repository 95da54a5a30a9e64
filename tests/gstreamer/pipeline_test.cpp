// SPDX-License-Identifier: MIT
// The plugin file in real pipelines: GStreamer finds and describes the
// element, and a decoded recording gives the very segments tessaly-cut gives.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/gstreamer/element_support.h"
#include "tests/support/pcm_synthesis.h"
#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"
#include "tests/tools/result_parsers.h"

namespace tessaly::test {
namespace {

constexpr const char* kPlainBuildOnly =
    "the plugin file of an instrumented build cannot be loaded by GStreamer's own programs; "
    "the plain build runs this test";

// Runs `description` to its end and returns the fields of its one result
// message; fails the test on an error, a time-out or another count.
std::optional<ResultFields> RunPipeline(const std::string& description) {
  GError* error = nullptr;
  // gst_parse_launch can return a pipeline and still set the error for a recoverable problem, so
  // the error is cleared on both paths and only a null pipeline ends the run.
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  EXPECT_NE(pipeline, nullptr) << (error != nullptr ? error->message : "") << description;
  g_clear_error(&error);
  if (pipeline == nullptr) return std::nullopt;
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  std::optional<ResultFields> result;
  int results = 0;
  // State changes, tags and other bus traffic are dropped by this filter, so the loop wakes only
  // for a possible result or for the end of the run.
  const auto wanted =
      static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_ELEMENT);
  // The 60 seconds apply to each wait, not to the whole run: every message that gets through the
  // filter starts the count again. A null return ends the loop.
  while (GstMessage* message = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, wanted)) {
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ELEMENT) {
      // Any element may post element messages, so only those that ReadResult can read are counted.
      // Reading goes on after a result, so that a second one before end of stream raises the count
      // to 2 and fails the check below.
      if (const auto fields = ReadResult(gst_message_get_structure(message))) {
        result = fields;
        ++results;
      }
    } else if (type == GST_MESSAGE_ERROR) {
      // The parsed error is a copy that belongs to the caller, hence the clearing after its text
      // is used.
      GError* failure = nullptr;
      gst_message_parse_error(message, &failure, nullptr);
      ADD_FAILURE() << description << ": " << (failure != nullptr ? failure->message : "");
      g_clear_error(&failure);
    }
    gst_message_unref(message);
    // The type was copied out earlier because the message may be gone after the unref. End of
    // stream and an error both stop the loop here.
    if (type != GST_MESSAGE_ELEMENT) break;
  }
  gst_object_unref(bus);
  // GStreamer requires an element to be in the NULL state before its last reference is dropped;
  // this also stops the streaming threads.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  EXPECT_EQ(results, 1) << description;
  return result;
}

// Brings the tool's segments into the type the message fields use, so that whole lists compare
// with one equality check, order included.
std::vector<SegmentTriple> Triples(const std::vector<cut::Segment>& segments) {
  std::vector<SegmentTriple> triples;
  for (const auto& segment : segments)
    triples.push_back({segment.start, segment.end, segment.length});
  return triples;
}

struct RecordingCase {
  const char* name;
  int rate;
  int mode;
  bool transportStream;  // MP2 in MPEG-TS rather than the WAV itself
};

class SameAsTessalyCut : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(SameAsTessalyCut, DecodedRecordingGivesTheSegmentsOfTheCommandLineTool) {
  const RecordingCase c = GetParam();
  InitGstreamerForTests();
  if (kInstrumentedBuild) GTEST_SKIP() << kPlainBuildOnly;
  TemporaryDirectory directory;
  auto input = directory.Path() / "recording.wav";
  WriteWav(input, static_cast<std::uint32_t>(c.rate), 2, RecordingWithBreak(c.rate));
  if (c.transportStream) {
    // Input is redirected to the transcoded file, so the tool and the pipeline both decode the
    // same lossy audio.
    const auto ts = directory.Path() / "recording.ts";
    ASSERT_TRUE(Transcode(input, {"-c:a", "mp2", "-b:a", "256k", "-f", "mpegts"}, ts));
    input = ts;
  }

  const ProgramRun run =
      RunProgram({TESSALY_CUT_PROGRAM, "-q", "--mode", std::to_string(c.mode), input.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto report = ParseJsonReport(run.out);
  ASSERT_TRUE(report.has_value()) << run.out;
  // Without a break, two empty commercial lists would compare equal and prove nothing.
  ASSERT_FALSE(report->commercial.empty()) << "the recording has a break to find";

  // The location is quoted so that a path with spaces stays one value in the pipeline description.
  // The convert and resample elements adapt whatever decodebin yields to the caps tessalycut
  // accepts.
  const auto message = RunPipeline(
      "filesrc location=\"" + input.string() +
      "\" ! decodebin ! audioconvert ! audioresample ! tessalycut mode=" + std::to_string(c.mode) +
      " ! fakesink");
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->mode, report->mode);
  EXPECT_EQ(message->programme, Triples(report->programme));
  EXPECT_EQ(message->commercial, Triples(report->commercial));
}

INSTANTIATE_TEST_SUITE_P(Recordings, SameAsTessalyCut,
                         ::testing::Values(RecordingCase{"wav48mode10", 48000, 10, false},
                                           RecordingCase{"wav44mode11", 44100, 11, false},
                                           RecordingCase{"wav44mode10", 44100, 10, false},
                                           RecordingCase{"mp2ts48mode10", 48000, 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PluginRegistry, FindsThePluginFileOnThePluginPath) {
  InitGstreamerForTests();
  if (kInstrumentedBuild) GTEST_SKIP() << kPlainBuildOnly;
  GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), "tessaly");
  ASSERT_NE(plugin, nullptr);
  // The file name belongs to the plugin, so it is copied into a path before the reference is
  // released.
  const std::filesystem::path file = gst_plugin_get_filename(plugin);
  // Guards against a copy of the plugin from another directory being the one under test.
  EXPECT_EQ(file.parent_path(), std::filesystem::path(TESSALY_GSTREAMER_PLUGIN_DIRECTORY));
  gst_object_unref(plugin);
  GstElementFactory* factory = gst_element_factory_find("tessalycut");
  ASSERT_NE(factory, nullptr);
  // With rank NONE, autoplugging elements such as decodebin never pick the element by themselves;
  // a pipeline has to name it.
  EXPECT_EQ(gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)), GST_RANK_NONE);
  gst_object_unref(factory);
}

// The GStreamer guide's C example, run as an application would run it.
TEST(Example, PrintsTheCommercialBreaksOfARecording) {
  InitGstreamerForTests();
  if (kInstrumentedBuild) GTEST_SKIP() << kPlainBuildOnly;
  TemporaryDirectory directory;
  const auto input = directory.Path() / "recording.wav";
  WriteWav(input, 48000, 2, RecordingWithBreak(48000));
  const ProgramRun tool = RunProgram({TESSALY_CUT_PROGRAM, "-q", input.string()});
  const auto report = ParseJsonReport(tool.out);
  ASSERT_TRUE(report.has_value()) << tool.err;
  ASSERT_FALSE(report->commercial.empty());

  const ProgramRun run = RunProgram({TESSALY_PRINT_BREAKS_PROGRAM, input.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string expected;
  for (const auto& segment : report->commercial) {
    char line[64];
    // One decimal place per time: a segment from 12.34 to 56.78 becomes "commercial 12.3 56.8".
    // The comparison is on the exact text, so line order and newlines count too.
    std::snprintf(line, sizeof line, "commercial %.1f %.1f\n", segment.start, segment.end);
    expected += line;
  }
  EXPECT_EQ(run.out, expected);

  // A file that cannot be opened must give exit code 1 and an error line that carries the path.
  const ProgramRun broken = RunProgram({TESSALY_PRINT_BREAKS_PROGRAM, "/nonexistent.ts"});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_NE(broken.err.find("/nonexistent.ts: "), std::string::npos) << broken.err;
}

TEST(PluginFile, InspectListsTheElementWithItsProperties) {
  InitGstreamerForTests();
  if (kInstrumentedBuild) GTEST_SKIP() << kPlainBuildOnly;
  const ProgramRun run = RunProgram({"gst-inspect-1.0", "tessalycut"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Tessaly commercial-break finder"), std::string::npos);
  for (const char* property :
       {"mode", "enabled", "parameters", "start-offset", "config-dir", "last-result"}) {
    // The two leading spaces and the trailing one keep a short name such as "mode" from matching
    // inside a longer word.
    EXPECT_NE(run.out.find(std::string("  ") + property + " "), std::string::npos) << property;
  }
  EXPECT_NE(run.out.find("rate: { (int)44100, (int)48000 }"), std::string::npos);
}

}  // namespace
}  // namespace tessaly::test
