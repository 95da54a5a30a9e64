// SPDX-License-Identifier: MIT
// A synthetic recording with breaks through the registered module in a graph
// yields exactly the segments of the analyzer called directly on the same
// buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "analyzer/CCutAnalyzer.h"
#include "com/ComPtr.h"
#include "com/object_creation.h"
#include "graph/audio_graph.h"
#include "tessaly/cut_analyzer.h"
#include "tests/filter/module_fixture.h"
#include "tests/support/pcm_synthesis.h"

namespace tessaly::test {
namespace {

constexpr std::chrono::seconds kGuard{600};

struct Segments {
  std::vector<CutResultRecord> programme;
  std::vector<CutResultRecord> commercial;
};

std::vector<CutResultRecord> Exported(const ResultList& list) {
  std::vector<CutResultRecord> records;
  for (const auto& record : list) records.push_back({record.start, record.end, record.length});
  return records;
}

std::vector<CutResultRecord> ReadList(ICutAnalyzerControl* control, std::uint8_t selector) {
  std::int32_t count = -1;
  EXPECT_EQ(control->GetResultCount(selector, &count), S_OK);
  // One spare element: an empty list still needs an array to copy into.
  std::vector<CutResultRecord> records(static_cast<std::size_t>(std::max(count, 0)) + 1);
  EXPECT_EQ(control->GetResults(selector, count, records.data()), S_OK);
  records.pop_back();
  return records;
}

void ExpectSameSegments(const std::vector<CutResultRecord>& filter,
                        const std::vector<CutResultRecord>& direct, const char* list) {
  ASSERT_EQ(filter.size(), direct.size()) << list;
  for (std::size_t i = 0; i < filter.size(); ++i) {
    EXPECT_EQ(filter[i].start, direct[i].start) << list << " " << i;
    EXPECT_EQ(filter[i].end, direct[i].end) << list << " " << i;
    EXPECT_EQ(filter[i].length, direct[i].length) << list << " " << i;
  }
}

// The analyzer driven as the filter drives it, one call per media sample.
Segments AnalyseDirectly(CCutAnalyzer& analyzer, const std::vector<std::int16_t>& samples,
                         std::uint32_t rate, std::int32_t mode, std::int64_t framesPerSample) {
  analyzer.Init(rate, 2, 16);
  const std::int64_t frames = static_cast<std::int64_t>(samples.size() / 2);
  for (std::int64_t frame = 0; frame < frames; frame += framesPerSample) {
    const std::int64_t count = std::min(framesPerSample, frames - frame);
    const std::int16_t* start = samples.data() + frame * 2;
    if (mode == 10) {
      analyzer.ProcessBuffer10(start, count * 4);
    } else {
      analyzer.ProcessBuffer11(start, count * 4);
    }
  }
  if (mode == 10) {
    analyzer.Finish10();
  } else {
    analyzer.Finish11();
  }
  analyzer.Reset();
  ResultList programme;
  ResultList commercial;
  analyzer.GetResults(programme, commercial);
  return {Exported(programme), Exported(commercial)};
}

struct EndToEndCase {
  std::int32_t mode;
  std::uint32_t rate;
  int sampleDurationMs;
};

class EndToEnd : public ::testing::TestWithParam<EndToEndCase> {};

TEST_P(EndToEnd, TheRegisteredFilterInAGraphMatchesTheAnalyzerCalledDirectly) {
  const EndToEndCase c = GetParam();
  IsolatedSettings settings;
  const auto registered = RunRegistrationTool(
      Words({settings.RootArgument(), Quoted(kFilterModule)}), settings.Scratch());
  ASSERT_EQ(registered.exitCode, 0) << registered.output;

  com::ComPtr<IBaseFilter> filter;
  ASSERT_EQ(CoCreateInstance(CLSID_CutAnalyzerFilter, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IBaseFilter, filter.ReceiveVoid()),
            S_OK);
  com::ComPtr<ICutAnalyzerControl> control;
  ASSERT_EQ(filter->QueryInterface(IID_ICutAnalyzerControl, control.ReceiveVoid()), S_OK);
  ASSERT_EQ(control->SetParameter(kParameterAnalysisEnabled, 1), S_OK);
  ASSERT_EQ(control->SetParameter(kParameterMode, c.mode), S_OK);
  ASSERT_EQ(control->SetStartOffset(25'000'000), S_OK);  // 2.5 s

  const auto samples = RecordingWithBreak(static_cast<std::int32_t>(c.rate));
  graph::AudioGraph graph(
      {c.rate, 2}, graph::BufferProducer(samples, 2),
      graph::GraphOptions{.sampleDurationMs = c.sampleDurationMs, .digestBytes = true});
  ASSERT_EQ(graph.Connect(filter.Get()), S_OK);

  CCutAnalyzer direct(nullptr);
  direct.SetParameter(ParameterNumber(ParameterId::kMode), static_cast<std::uint32_t>(c.mode));
  direct.SetStartOffset(2.5);
  const std::int64_t framesPerSample = c.rate * c.sampleDurationMs / 1000;

  // Two streams through the same filter: the second's results replace the first's.
  for (int stream = 0; stream < 2; ++stream) {
    if (stream == 1) graph.SetProducer(graph::BufferProducer(samples, 2));
    ASSERT_EQ(graph.Run(), S_OK);
    ASSERT_EQ(graph.WaitForCompletion(kGuard), graph::StreamOutcome::kEndOfStream);
    ASSERT_EQ(graph.Stop(), S_OK);
    EXPECT_EQ(graph.Rendered().digest, graph.Delivered().digest);

    const Segments expected = AnalyseDirectly(direct, samples, c.rate, c.mode, framesPerSample);
    // The recording has a break, so the first pass has segments to compare.
    if (stream == 0) {
      EXPECT_FALSE(expected.programme.empty() && expected.commercial.empty());
    }
    ExpectSameSegments(ReadList(control.Get(), kProgrammeSegments), expected.programme,
                       "programme");
    ExpectSameSegments(ReadList(control.Get(), kCommercialSegments), expected.commercial,
                       "commercial");
  }
}

// Runs one stream through `control`'s filter and returns its commercial list.
std::vector<CutResultRecord> CommercialsOf(IBaseFilter* filter, ICutAnalyzerControl* control,
                                           const std::vector<std::int16_t>& samples) {
  graph::AudioGraph graph({48000, 2}, graph::BufferProducer(samples, 2),
                          graph::GraphOptions{.sampleDurationMs = 100});
  EXPECT_EQ(graph.Connect(filter), S_OK);
  EXPECT_EQ(graph.Run(), S_OK);
  EXPECT_EQ(graph.WaitForCompletion(kGuard), graph::StreamOutcome::kEndOfStream);
  EXPECT_EQ(graph.Stop(), S_OK);
  return ReadList(control, kCommercialSegments);
}

TEST(ModuleConfiguration, ModeElevenReadsPentrioCfgNextToTheModuleFile) {
  // A copy of the module in a directory of its own, with a configuration
  // file whose only profile can never fire.
  TemporaryDirectory directory;
  const auto module = directory.Path() / kFilterModule.filename();
  std::filesystem::copy_file(kFilterModule, module);
  const auto configuration = directory.Write("Pentrio.cfg", "1001,1\n1002,0,0.8,1.0,0.0\n");
  std::string error;
  const auto loaded = com::InprocModule::Load(module, &error);
  ASSERT_TRUE(loaded.has_value()) << error;

  const auto makeFilter = [&](com::ComPtr<IBaseFilter>& filter,
                              com::ComPtr<ICutAnalyzerControl>& control) {
    ASSERT_EQ(loaded->CreateInstance(CLSID_CutAnalyzerFilter, nullptr, IID_IBaseFilter,
                                     filter.ReceiveVoid()),
              S_OK);
    ASSERT_EQ(filter->QueryInterface(IID_ICutAnalyzerControl, control.ReceiveVoid()), S_OK);
    ASSERT_EQ(control->SetParameter(kParameterAnalysisEnabled, 1), S_OK);
    ASSERT_EQ(control->SetParameter(kParameterMode, 11), S_OK);  // reads the file now
  };
  com::ComPtr<IBaseFilter> configured;
  com::ComPtr<ICutAnalyzerControl> configuredControl;
  makeFilter(configured, configuredControl);
  std::filesystem::remove(configuration);
  com::ComPtr<IBaseFilter> builtIn;
  com::ComPtr<ICutAnalyzerControl> builtInControl;
  makeFilter(builtIn, builtInControl);

  const auto samples = RecordingWithBreak(48000);
  EXPECT_TRUE(CommercialsOf(configured.Get(), configuredControl.Get(), samples).empty());
  EXPECT_FALSE(CommercialsOf(builtIn.Get(), builtInControl.Get(), samples).empty());
}

INSTANTIATE_TEST_SUITE_P(ModesRatesAndBuffers, EndToEnd,
                         ::testing::Values(EndToEndCase{10, 48000, 100},
                                           EndToEndCase{10, 44100, 10},
                                           EndToEndCase{10, 48000, 1000},
                                           EndToEndCase{11, 44100, 100},
                                           EndToEndCase{11, 48000, 20}));

}  // namespace
}  // namespace tessaly::test
