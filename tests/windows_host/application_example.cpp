// SPDX-License-Identifier: MIT
// Puts the filter between `audioOutput` (an output pin that carries 16-bit
// stereo PCM at 44100 or 48000 Hz) and `rendererInput` in an application's
// graph, runs the graph to the end of the stream and prints the breaks.
#include "tests/windows_host/application_example.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tessaly/cut_analyzer.h"

HRESULT PrintCommercialBreaks(IGraphBuilder* graph, IPin* audioOutput, IPin* rendererInput) {
  IBaseFilter* filter = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_CutAnalyzerFilter, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IBaseFilter, reinterpret_cast<void**>(&filter));
  if (FAILED(hr)) return hr;  // REGDB_E_CLASSNOTREG: regsvr32 tessaly_filter.ax first
  ICutAnalyzerControl* control = nullptr;
  IPin* input = nullptr;
  IPin* output = nullptr;
  IMediaControl* media = nullptr;
  IMediaEvent* events = nullptr;
  hr = filter->QueryInterface(IID_ICutAnalyzerControl, reinterpret_cast<void**>(&control));
  // Before the stream starts: switch the analysis on (mode 10 is the default).
  if (SUCCEEDED(hr)) hr = control->SetParameter(kParameterAnalysisEnabled, 1);
  if (SUCCEEDED(hr)) hr = graph->AddFilter(filter, L"Tessaly (Morvane)");
  if (SUCCEEDED(hr)) hr = filter->FindPin(L"Input", &input);
  if (SUCCEEDED(hr)) hr = filter->FindPin(L"Output", &output);
  if (SUCCEEDED(hr)) hr = graph->ConnectDirect(audioOutput, input, nullptr);
  if (SUCCEEDED(hr)) hr = graph->ConnectDirect(output, rendererInput, nullptr);
  if (SUCCEEDED(hr))
    hr = graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&media));
  if (SUCCEEDED(hr)) hr = graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
  if (SUCCEEDED(hr)) hr = media->Run();
  // Wait for the end of the stream (EC_COMPLETE) or a failure, at most ten
  // minutes; GetEvent answers E_ABORT whenever no event came in time.
  const ULONGLONG deadline = GetTickCount64() + 600000;
  for (long event = 0; SUCCEEDED(hr) && event != EC_COMPLETE;) {
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    if (events->GetEvent(&event, &first, &second, 1000) == S_OK) {
      events->FreeEventParams(event, first, second);
      if (event == EC_ERRORABORT || event == EC_USERABORT) hr = E_FAIL;
    } else if (GetTickCount64() > deadline) {
      hr = E_ABORT;
    }
  }
  if (media != nullptr) media->Stop();
  // After end of stream (or Stop): the count, then exactly that many records.
  std::int32_t count = 0;
  if (SUCCEEDED(hr)) hr = control->GetResultCount(kCommercialSegments, &count);
  std::vector<CutResultRecord> breaks(count > 0 ? count : 0);
  if (SUCCEEDED(hr) && count > 0) {
    hr = control->GetResults(kCommercialSegments, count, breaks.data());
  }
  for (std::size_t i = 0; SUCCEEDED(hr) && i < breaks.size(); ++i) {
    std::printf("commercial break from %.1f s to %.1f s\n", breaks[i].start, breaks[i].end);
  }
  for (IUnknown* held : {static_cast<IUnknown*>(events), static_cast<IUnknown*>(media),
                         static_cast<IUnknown*>(output), static_cast<IUnknown*>(input),
                         static_cast<IUnknown*>(control)}) {
    if (held != nullptr) held->Release();
  }
  graph->RemoveFilter(filter);
  filter->Release();
  return hr;
}
