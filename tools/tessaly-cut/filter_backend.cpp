// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/filter_backend.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "com/ComPtr.h"
#include "com/object_creation.h"
#include "graph/audio_graph.h"
#include "tessaly/cut_analyzer.h"
#include "tessaly/start_offset.h"

namespace tessaly::cut {
namespace {

static_assert(kAnalysisEnabledParameter == kParameterAnalysisEnabled &&
                  kModeParameter == kParameterMode,
              "the options check the filter's own parameters");

std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08" PRIX32, static_cast<std::uint32_t>(result));
  return text;
}

// Both result lists, read the way a host reads them: the count refreshes the
// filter's copies, then exactly that many records.
Result<std::vector<Segment>> ReadList(ICutAnalyzerControl& control, std::uint8_t selector) {
  using List = Result<std::vector<Segment>>;
  std::int32_t count = 0;
  if (const HRESULT hr = control.GetResultCount(selector, &count); FAILED(hr) || count < 0) {
    return List::Failure("GetResultCount failed (" + Hex(hr) + ")");
  }
  std::vector<CutResultRecord> records(static_cast<std::size_t>(count));
  if (count > 0) {
    if (const HRESULT hr = control.GetResults(selector, count, records.data()); FAILED(hr)) {
      return List::Failure("GetResults failed (" + Hex(hr) + ")");
    }
  }
  std::vector<Segment> segments;
  segments.reserve(records.size());
  for (const CutResultRecord& record : records) {
    segments.push_back({record.start, record.end, record.length});
  }
  return List::Success(std::move(segments));
}

}  // namespace

class FilterModuleBackend::Module {
 public:
  explicit Module(com::InprocModule module) : module_(module) {}
  const com::InprocModule& Get() const { return module_; }

 private:
  com::InprocModule module_;
};

FilterModuleBackend::FilterModuleBackend(std::filesystem::path modulePath,
                                         std::unique_ptr<Module> module)
    : modulePath_(std::move(modulePath)), module_(std::move(module)) {}

FilterModuleBackend::~FilterModuleBackend() = default;

Result<std::unique_ptr<FilterModuleBackend>> FilterModuleBackend::Load(
    const std::filesystem::path& module) {
  using Loaded = Result<std::unique_ptr<FilterModuleBackend>>;
  std::string why;
  std::optional<com::InprocModule> loaded = com::InprocModule::Load(module, &why);
  if (!loaded) {
    return Loaded::Failure("cannot load the filter module " + module.string() + ": " + why);
  }
  // One filter up front proves the module serves the filter's class.
  com::ComPtr<IBaseFilter> probe;
  if (const HRESULT hr = loaded->CreateInstance(CLSID_CutAnalyzerFilter, nullptr, IID_IBaseFilter,
                                                probe.ReceiveVoid());
      FAILED(hr)) {
    return Loaded::Failure("the module " + module.string() +
                           " does not create the Tessaly filter (" + Hex(hr) + ")");
  }
  return Loaded::Success(std::unique_ptr<FilterModuleBackend>(
      new FilterModuleBackend(module, std::make_unique<Module>(*loaded))));
}

Result<AnalysisLists> FilterModuleBackend::Analyse(const AnalysisRequest& request,
                                                   const PcmPull& pull) const {
  using Lists = Result<AnalysisLists>;
  // A filter of its own for every input, created through the class factory.
  com::ComPtr<IBaseFilter> filter;
  if (const HRESULT hr = module_->Get().CreateInstance(CLSID_CutAnalyzerFilter, nullptr,
                                                       IID_IBaseFilter, filter.ReceiveVoid());
      FAILED(hr)) {
    return Lists::Failure("cannot create the filter (" + Hex(hr) + ")");
  }
  com::ComPtr<ICutAnalyzerControl> control;
  com::ComPtr<ICutAnalyzerFile> file;
  if (FAILED(filter.As(IID_ICutAnalyzerControl, control)) ||
      FAILED(filter.As(IID_ICutAnalyzerFile, file))) {
    return Lists::Failure("the filter does not offer its control interfaces");
  }

  // Analysis on, the mode, the caller's parameters, the start offset.
  control->SetParameter(kParameterAnalysisEnabled, 1);
  control->SetParameter(kParameterMode, request.mode);
  for (const AnalyzerSetting& setting : request.settings) {
    control->SetParameter(setting.id, setting.value);
  }
  if (request.startOffsetSeconds) {
    control->SetStartOffset(tessaly::StartOffsetUnits(*request.startOffsetSeconds));
  }
  file->SetFileName(request.fileName.c_str());

  graph::GraphOptions options;
  options.sampleDurationMs = request.bufferMilliseconds;
  graph::AudioGraph graph(
      {request.sampleRate, 2},
      [&pull](std::int16_t* interleaved, std::int64_t maxFrames) {
        return pull(std::span<std::int16_t>(interleaved, static_cast<std::size_t>(2 * maxFrames)));
      },
      options);
  if (const HRESULT hr = graph.Connect(filter.Get()); FAILED(hr)) {
    return Lists::Failure("the filter refused the audio format (" + Hex(hr) + ")");
  }
  if (const HRESULT hr = graph.Run(); FAILED(hr)) {
    return Lists::Failure("the graph did not run (" + Hex(hr) + ")");
  }
  const graph::StreamOutcome outcome = graph.WaitForCompletion();
  graph.Stop();
  if (outcome != graph::StreamOutcome::kEndOfStream) {
    return Lists::Failure("the stream ended without end of stream (" + Hex(graph.StreamResult()) +
                          ")");
  }
  Result<std::vector<Segment>> programme = ReadList(*control.Get(), kProgrammeSegments);
  if (!programme) {
    return Lists::Failure(programme.error);
  }
  Result<std::vector<Segment>> commercial = ReadList(*control.Get(), kCommercialSegments);
  if (!commercial) {
    return Lists::Failure(commercial.error);
  }
  return Lists::Success({std::move(*programme.value), std::move(*commercial.value)});
}

}  // namespace tessaly::cut
