// SPDX-License-Identifier: MIT
// tessaly-graph-reference MODULE WAV MODE [RUNS]: the native side of the
// Wine graph tests. Loads the POSIX filter module, plays the WAV file's PCM
// through it RUNS times (default 1, each later run with a start offset of
// its own) in this project's own graph, and prints
// the filter's result lists after each run exactly as tessaly-graph-host
// prints them from a DirectShow graph, so the two outputs compare byte for
// byte.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/object_creation.h"
#include "graph/audio_graph.h"
#include "tessaly/cut_analyzer.h"
#include "tests/windows_host/segment_report.h"
#include "tests/windows_host/wav_file.h"

namespace {

using tessaly::com::ComPtr;

int Fail(const char* what, HRESULT hr = S_OK) {
  std::fprintf(stderr, "tessaly-graph-reference: %s (0x%08x)\n", what, static_cast<unsigned>(hr));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: tessaly-graph-reference MODULE WAV MODE [RUNS]\n");
    return 2;
  }
  const int mode = std::atoi(argv[3]);
  const int runs = argc == 5 ? std::atoi(argv[4]) : 1;
  const auto wav = tessaly::windows_host::ReadWav(argv[2]);
  if (!wav || wav->bitsPerSample != 16) return Fail("cannot read the 16-bit WAV file");

  std::string error;
  const auto module = tessaly::com::InprocModule::Load(argv[1], &error);
  if (!module) return Fail(error.c_str());
  ComPtr<IBaseFilter> filter;
  HRESULT hr = module->CreateInstance(CLSID_CutAnalyzerFilter, nullptr, IID_IBaseFilter,
                                      filter.ReceiveVoid());
  if (FAILED(hr)) return Fail("cannot create the filter", hr);
  ComPtr<ICutAnalyzerControl> control;
  hr = filter.As(IID_ICutAnalyzerControl, control);
  if (FAILED(hr)) return Fail("no ICutAnalyzerControl", hr);
  control->SetParameter(kParameterAnalysisEnabled, 1);
  control->SetParameter(kParameterMode, mode);

  std::vector<std::int16_t> samples(wav->data.size() / 2);
  // An empty data chunk has no buffer to copy from.
  if (!samples.empty()) std::memcpy(samples.data(), wav->data.data(), samples.size() * 2);
  tessaly::graph::AudioGraph graph({wav->sampleRate, wav->channels},
                                   tessaly::graph::BufferProducer(samples, wav->channels));
  hr = graph.Connect(filter.Get());
  if (FAILED(hr)) return Fail("cannot connect the filter", hr);
  for (int run = 1; run <= runs; ++run) {
    if (run > 1) graph.SetProducer(tessaly::graph::BufferProducer(samples, wav->channels));
    control->SetStartOffset(tessaly::windows_host::RunStartOffset(run));
    hr = graph.Run();
    if (FAILED(hr)) return Fail("cannot run the graph", hr);
    if (graph.WaitForCompletion() != tessaly::graph::StreamOutcome::kEndOfStream) {
      return Fail("the stream did not end", graph.StreamResult());
    }
    graph.Stop();
    std::printf("run %d\n%s", run, tessaly::windows_host::SegmentReport(*control.Get()).c_str());
  }
  return 0;
}
