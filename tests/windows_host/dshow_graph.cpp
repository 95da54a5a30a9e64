// SPDX-License-Identifier: MIT
#include "tests/windows_host/dshow_graph.h"

namespace tessaly::windows_host {

using com::ComPtr;

// Builds and drives one DirectShow graph. Create has to succeed first, because the other methods
// go straight through graph_, control_ and events_; filters are then added, connected pin to pin
// and run. Filters the graph accepted are also kept in filters_, which the destructor walks to
// remove them. It stops the graph first, and tests control_ because a Create that failed halfway
// leaves graph_ set without it.
DshowGraph::~DshowGraph() {
  if (!graph_) return;
  if (control_) control_->Stop();
  // Pins are never held here beyond a call, so the filters can go at once.
  for (auto& filter : filters_) graph_->RemoveFilter(filter.Get());
  filters_.clear();
  events_.Reset();
  control_.Reset();
  graph_.Reset();
}

HRESULT DshowGraph::Create() {
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                graph_.ReceiveVoid());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = graph_.As(IID_IMediaControl, control_))) return hr;
  if (FAILED(hr = graph_.As(IID_IMediaEvent, events_))) return hr;
  // Without a clock the renderers do not wait for presentation times.
  ComPtr<IMediaFilter> media;
  if (FAILED(hr = graph_.As(IID_IMediaFilter, media))) return hr;
  return media->SetSyncSource(nullptr);
}

HRESULT DshowGraph::Add(REFCLSID clsid, const wchar_t* name, ComPtr<IBaseFilter>& filter) {
  HRESULT hr =
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.ReceiveVoid());
  if (FAILED(hr)) return hr;
  return Add(filter.Get(), name);
}

HRESULT DshowGraph::Add(IBaseFilter* existing, const wchar_t* name) {
  const HRESULT hr = graph_->AddFilter(existing, name);
  // Recorded only once the graph has accepted the filter, so the destructor removes nothing the
  // graph never held.
  if (SUCCEEDED(hr)) filters_.emplace_back(existing);
  return hr;
}

HRESULT DshowGraph::AddFileSource(const std::wstring& path, ComPtr<IBaseFilter>& filter) {
  HRESULT hr = CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                filter.ReceiveVoid());
  if (FAILED(hr)) return hr;
  ComPtr<IFileSourceFilter> file;
  if (FAILED(hr = filter.As(IID_IFileSourceFilter, file))) return hr;
  // Loading comes before Add, so a file that cannot be opened leaves the graph and filters_
  // unchanged.
  if (FAILED(hr = file->Load(path.c_str(), nullptr))) return hr;
  return Add(filter.Get(), L"source");
}

ComPtr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION direction) {
  ComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.Receive()))) return {};
  ComPtr<IPin> pin;
  // Next answers S_FALSE at the end of the list, which SUCCEEDED would let through; only S_OK
  // means a pin was delivered.
  while (pins->Next(1, pin.Receive(), nullptr) == S_OK) {
    PIN_DIRECTION found = PINDIR_INPUT;
    if (SUCCEEDED(pin->QueryDirection(&found)) && found == direction) return pin;
  }
  return {};
}

HRESULT DshowGraph::Connect(IBaseFilter* from, IBaseFilter* to) {
  // FirstPin selects by direction alone, whether or not the pin is already connected.
  const ComPtr<IPin> output = FirstPin(from, PINDIR_OUTPUT);
  const ComPtr<IPin> input = FirstPin(to, PINDIR_INPUT);
  if (!output || !input) return VFW_E_NOT_FOUND;
  // No converter is inserted between the two pins: if they share no media type, the call fails.
  return graph_->ConnectDirect(output.Get(), input.Get(), nullptr);
}

HRESULT DshowGraph::Run() {
  return control_->Run();  // S_FALSE: the graph is still on its way to running
}

HRESULT DshowGraph::RunToCompletion(DWORD timeoutMs) {
  HRESULT hr = Run();
  if (FAILED(hr)) return hr;
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (GetTickCount64() < deadline) {
    long code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    // Waits in slices of 100 ms so the deadline is checked again; with a timeout of 250 the last
    // slice ends near 300.
    if (events_->GetEvent(&code, &first, &second, 100) != S_OK) continue;
    events_->FreeEventParams(code, first, second);
    if (code == EC_COMPLETE) return S_OK;
    if (code == EC_ERRORABORT || code == EC_USERABORT || code == EC_ERROR_STILLPLAYING) {
      // An event without a failure code, such as first = 0, becomes E_FAIL, so an aborted run
      // cannot pass for success.
      return FAILED(static_cast<HRESULT>(first)) ? static_cast<HRESULT>(first) : E_FAIL;
    }
  }
  // The graph is not stopped here; that is left to the caller or the destructor.
  return E_ABORT;
}

HRESULT DshowGraph::Pause() {
  return control_->Pause();  // S_FALSE: the graph is still on its way to paused
}

HRESULT DshowGraph::Stop() {
  return control_->Stop();
}

HRESULT DshowGraph::SeekToStart() {
  ComPtr<IMediaSeeking> seeking;
  HRESULT hr = graph_.As(IID_IMediaSeeking, seeking);
  if (FAILED(hr)) return hr;
  LONGLONG start = 0;
  // Only the current position moves; the stop position stays as it was.
  return seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                               AM_SEEKING_NoPositioning);
}

}  // namespace tessaly::windows_host
