// SPDX-License-Identifier: MIT
// A DirectShow filter graph built by hand, as an application builds one:
// filters created by class ID and added to the system's graph manager, pins
// connected directly, no clock (the stream runs as fast as it is read),
// events read until the stream completes. The destructor stops the graph
// and takes every filter out of it again, on every path.
#pragma once

#include <dshow.h>
#include <windows.h>

#include <string>
#include <vector>

#include "com/ComPtr.h"

namespace tessaly::windows_host {

// The system filters the tests use; the platform headers do not name them.
// Null Renderer {C1F400A4-3F08-11D3-9F0B-006008039E37}
inline constexpr CLSID kNullRenderer = {
    0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
// Sample Grabber {C1F400A0-3F08-11D3-9F0B-006008039E37}
inline constexpr CLSID kSampleGrabber = {
    0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
// WAVE Parser {D51BD5A1-7548-11CF-A520-0080C77EF58A}
inline constexpr CLSID kWaveParser = {
    0xD51BD5A1, 0x7548, 0x11CF, {0xA5, 0x20, 0x00, 0x80, 0xC7, 0x7E, 0xF5, 0x8A}};

class DshowGraph {
 public:
  DshowGraph() = default;
  ~DshowGraph();
  DshowGraph(const DshowGraph&) = delete;
  DshowGraph& operator=(const DshowGraph&) = delete;

  // Creates the graph manager, without a reference clock.
  HRESULT Create();
  // Creates a filter by class ID (or takes `existing`) and adds it.
  HRESULT Add(REFCLSID clsid, const wchar_t* name, com::ComPtr<IBaseFilter>& filter);
  HRESULT Add(IBaseFilter* existing, const wchar_t* name);
  // File Source (Async.) reading `path`.
  HRESULT AddFileSource(const std::wstring& path, com::ComPtr<IBaseFilter>& filter);
  // The first output pin of `from` to the first input pin of `to`.
  HRESULT Connect(IBaseFilter* from, IBaseFilter* to);

  // Runs until EC_COMPLETE; a failure event or `timeoutMs` ends the wait.
  HRESULT RunToCompletion(DWORD timeoutMs);
  HRESULT Run();
  HRESULT Pause();
  HRESULT Stop();
  // Back to the start of the stream: for another run, or in a paused or
  // running graph, which flushes what is on its way.
  HRESULT SeekToStart();

  IGraphBuilder* Builder() const { return graph_.Get(); }

 private:
  com::ComPtr<IGraphBuilder> graph_;
  com::ComPtr<IMediaControl> control_;
  com::ComPtr<IMediaEvent> events_;
  std::vector<com::ComPtr<IBaseFilter>> filters_;
};

// The first pin of `filter` in `direction`, with a reference.
com::ComPtr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION direction);

}  // namespace tessaly::windows_host
