// SPDX-License-Identifier: MIT
// The in-place audio filter that carries the analyzer into a filter graph.
// Every sample leaves the filter unchanged; on its way the filter hands the
// sample's bytes to the analyzer. End of stream or Stop runs the analyzer's
// finish pass and resets it, once per stream. The host talks to the filter
// through ICutAnalyzerControl and ICutAnalyzerFile. The rules of that
// lifecycle and of the control calls are AnalysisSession's, which the
// GStreamer element shares; this class maps them onto DirectShow.
//
// The host may call the control interfaces from any thread at any time, also
// while samples flow. The session takes no lock, so every call into it holds
// sessionLock_. The streaming path holds it only while it works on the
// analyzer, never while a sample travels downstream: a host calling in while
// a paused renderer holds the streaming thread waits for nothing.
// Lock order: filter lock, receive lock, sessionLock_.
#pragma once

#include <cstdint>
#include <memory>

#include "analyzer/ICutAnalyzer.h"
#include "filter/base_classes.h"
#include "session/analysis_session.h"
#include "tessaly/cut_analyzer.h"

class CCutAnalyzerFilter final : public CTransInPlaceFilter,
                                 public ICutAnalyzerControl,
                                 public ICutAnalyzerFile {
 public:
  // The factory template's creation function. Null without `phr`; with a
  // failed allocation it stores E_OUTOFMEMORY through `phr` and returns null.
  static CUnknown* WINAPI CreateInstance(LPUNKNOWN outer, HRESULT* phr);

  // Drives a new CCutAnalyzer of this module; a failed allocation leaves the
  // filter a plain pass-through.
  CCutAnalyzerFilter(LPUNKNOWN outer, HRESULT* phr);
  // Drives `analyzer` (may be null) instead: the seam for tests.
  CCutAnalyzerFilter(LPUNKNOWN outer, HRESULT* phr,
                     std::unique_ptr<tessaly::ICutAnalyzer> analyzer);
  ~CCutAnalyzerFilter() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // 16-bit stereo PCM at 44100 or 48000 Hz, else E_INVALIDARG; remembers the format.
  HRESULT CheckInputType(const CMediaType* mtIn) override;
  HRESULT StartStreaming() override;
  // Both finish the analysis of the stream, if one is running, then do what
  // the base class does.
  HRESULT StopStreaming() override;
  HRESULT EndOfStream() override;
  // Initialises the analyzer on the first sample, feeds it every sample,
  // and lets the sample pass on unchanged.
  HRESULT Transform(IMediaSample* sample) override;

  // ICutAnalyzerControl
  STDMETHODIMP GetParameter(std::int32_t id, std::int32_t* value) override;
  STDMETHODIMP SetParameter(std::int32_t id, std::int32_t value) override;
  STDMETHODIMP GetResultCount(std::uint8_t selector, std::int32_t* count) override;
  STDMETHODIMP GetResults(std::uint8_t selector, std::int32_t count,
                          CutResultRecord* records) override;
  STDMETHODIMP ReleaseAnalyzer() override;
  STDMETHODIMP SetStartOffset(std::int64_t time) override;

  // ICutAnalyzerFile
  STDMETHODIMP SetFileName(const char* name) override;

 private:
  const tessaly::ResultList& CopyFor(std::uint8_t selector) const;

  CCritSec sessionLock_;
  tessaly::AnalysisSession session_;  // guarded by sessionLock_
};
