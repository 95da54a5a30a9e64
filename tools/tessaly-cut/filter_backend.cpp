// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/filter_backend.h"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "com/ComPtr.h"
#include "com/object_creation.h"
#include "graph/audio_graph.h"
#include "tessaly/cut_analyzer.h"
#include "tessaly/start_offset.h"
#include "tools/tessaly-cut/pcm_hand_off.h"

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

namespace {

// One filter in its own graph, set up for `mode` and ready to run.
struct FilterGraph {
  com::ComPtr<ICutAnalyzerControl> control;
  std::unique_ptr<graph::AudioGraph> graph;
};

Result<FilterGraph> PrepareFilter(const com::InprocModule& module, const AnalysisRequest& request,
                                  std::int32_t mode, graph::PcmProducer producer) {
  using Prepared = Result<FilterGraph>;
  // A filter of its own for every input, created through the class factory.
  com::ComPtr<IBaseFilter> filter;
  if (const HRESULT hr = module.CreateInstance(CLSID_CutAnalyzerFilter, nullptr, IID_IBaseFilter,
                                               filter.ReceiveVoid());
      FAILED(hr)) {
    return Prepared::Failure("cannot create the filter (" + Hex(hr) + ")");
  }
  FilterGraph prepared;
  com::ComPtr<ICutAnalyzerFile> file;
  if (FAILED(filter.As(IID_ICutAnalyzerControl, prepared.control)) ||
      FAILED(filter.As(IID_ICutAnalyzerFile, file))) {
    return Prepared::Failure("the filter does not offer its control interfaces");
  }

  // Analysis on, the mode, the caller's parameters, the start offset. A
  // second filter takes its own mode after the parameters, which may set one.
  ICutAnalyzerControl& control = *prepared.control.Get();
  control.SetParameter(kParameterAnalysisEnabled, 1);
  control.SetParameter(kParameterMode, request.mode);
  for (const AnalyzerSetting& setting : request.settings) {
    control.SetParameter(setting.id, setting.value);
  }
  if (mode != request.mode) {
    control.SetParameter(kParameterMode, mode);
  }
  if (request.startOffsetSeconds) {
    control.SetStartOffset(tessaly::StartOffsetUnits(*request.startOffsetSeconds));
  }
  file->SetFileName(request.fileName.c_str());

  graph::GraphOptions options;
  options.sampleDurationMs = request.bufferMilliseconds;
  prepared.graph = std::make_unique<graph::AudioGraph>(graph::PcmFormat{request.sampleRate, 2},
                                                       std::move(producer), options);
  if (const HRESULT hr = prepared.graph->Connect(filter.Get()); FAILED(hr)) {
    return Prepared::Failure("the filter refused the audio format (" + Hex(hr) + ")");
  }
  return Prepared::Success(std::move(prepared));
}

// The filter's lists once its graph has run to its end.
Result<AnalysisLists> ReadLists(FilterGraph& run, graph::StreamOutcome outcome) {
  using Lists = Result<AnalysisLists>;
  run.graph->Stop();
  if (outcome != graph::StreamOutcome::kEndOfStream) {
    return Lists::Failure("the stream ended without end of stream (" +
                          Hex(run.graph->StreamResult()) + ")");
  }
  Result<std::vector<Segment>> programme = ReadList(*run.control.Get(), kProgrammeSegments);
  if (!programme) {
    return Lists::Failure(programme.error);
  }
  Result<std::vector<Segment>> commercial = ReadList(*run.control.Get(), kCommercialSegments);
  if (!commercial) {
    return Lists::Failure(commercial.error);
  }
  return Lists::Success({std::move(*programme.value), std::move(*commercial.value), {}});
}

// Buffers the second filter's graph may lag behind the first's.
constexpr std::size_t kHandOffBuffers = 8;

}  // namespace

Result<AnalysisLists> FilterModuleBackend::Analyse(const AnalysisRequest& request,
                                                   const PcmPull& pull) const {
  using Lists = Result<AnalysisLists>;
  // With a second mode, the first graph hands every buffer it pulls on to
  // the second's streaming thread: both filters see the same samples.
  PcmHandOff handOff(kHandOffBuffers);
  const bool both = request.alsoMode.has_value();
  Result<FilterGraph> first = PrepareFilter(
      module_->Get(), request, request.mode,
      [&pull, &handOff, both](std::int16_t* interleaved, std::int64_t maxFrames) {
        const std::span<std::int16_t> buffer(interleaved, static_cast<std::size_t>(2 * maxFrames));
        const std::int64_t frames = pull(buffer);
        if (both) {
          if (frames > 0) {
            handOff.Give(buffer.first(2 * static_cast<std::size_t>(frames)));
          } else {
            handOff.Close();
          }
        }
        return frames;
      });
  if (!first) {
    return Lists::Failure(first.error);
  }
  std::optional<FilterGraph> second;
  if (both) {
    Result<FilterGraph> prepared =
        PrepareFilter(module_->Get(), request, *request.alsoMode,
                      [&handOff](std::int16_t* interleaved, std::int64_t maxFrames) {
                        const std::size_t samples = handOff.Take(std::span<std::int16_t>(
                            interleaved, static_cast<std::size_t>(2 * maxFrames)));
                        return static_cast<std::int64_t>(samples / 2);
                      });
    if (!prepared) {
      return Lists::Failure(prepared.error);
    }
    second = std::move(*prepared.value);
    if (const HRESULT hr = second->graph->Run(); FAILED(hr)) {
      return Lists::Failure("the graph did not run (" + Hex(hr) + ")");
    }
  }
  if (const HRESULT hr = first.value->graph->Run(); FAILED(hr)) {
    handOff.Close();
    return Lists::Failure("the graph did not run (" + Hex(hr) + ")");
  }
  // Whichever graph ends first, for whatever reason, closes the hand-off,
  // so the other never waits for audio, or for room, that cannot come. The
  // second graph is looked at every few milliseconds; one graph alone is
  // waited for without a pause.
  graph::StreamOutcome outcome = graph::StreamOutcome::kStopped;
  if (!second) {
    outcome = first.value->graph->WaitForCompletion();
  }
  while (second) {
    if (const auto ended = first.value->graph->WaitForCompletion(std::chrono::milliseconds(5))) {
      outcome = *ended;
      break;
    }
    if (second->graph->WaitForCompletion(std::chrono::milliseconds(0))) {
      handOff.Close();
    }
  }
  handOff.Close();
  Result<AnalysisLists> lists = ReadLists(*first.value, outcome);
  if (!second) {
    return lists;
  }
  Result<AnalysisLists> also = ReadLists(*second, second->graph->WaitForCompletion());
  if (!lists) {
    return lists;
  }
  if (!also) {
    return Lists::Failure("the filter in mode " + std::to_string(*request.alsoMode) + ": " +
                          also.error);
  }
  lists.value->alsoModeCommercial = std::move(also.value->commercial);
  return lists;
}

}  // namespace tessaly::cut
