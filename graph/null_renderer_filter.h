// SPDX-License-Identifier: MIT
// A renderer that accepts any media type and every sample, and records what
// arrived (see StreamRecord) until the next run.
#pragma once

#include <memory>
#include <mutex>

#include "dshow/streams.h"
#include "graph/stream_record.h"

namespace tessaly::graph {

class NullRendererFilter;

class NullRendererPin final : public CBaseInputPin {
 public:
  NullRendererPin(NullRendererFilter* filter, CCritSec* lock, HRESULT* phr);

  HRESULT CheckMediaType(const CMediaType* mediaType) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;

 private:
  NullRendererFilter* renderer_;
};

class NullRendererFilter final : public CBaseFilter {
 public:
  // {0D6B1F47-3A2C-4E58-8B9D-71C4E0A5F263}: the graph's own renderer.
  static constexpr CLSID kClassId = {
      0x0D6B1F47, 0x3A2C, 0x4E58, {0x8B, 0x9D, 0x71, 0xC4, 0xE0, 0xA5, 0xF2, 0x63}};

  // Sets `*phr` when its pin cannot be created; create it with com::NewObject.
  NullRendererFilter(RecordDetail detail, HRESULT* phr);
  ~NullRendererFilter() override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;

  // A new run starts a new record.
  STDMETHODIMP Pause() override;

  StreamRecord Rendered() const;
  bool EndOfStreamRendered() const;

 private:
  friend class NullRendererPin;
  void Record(IMediaSample* sample);
  void RecordEndOfStream();

  CCritSec filterLock_;
  RecordDetail detail_;
  std::unique_ptr<NullRendererPin> pin_;
  mutable std::mutex recordMutex_;
  StreamRecord rendered_;
  bool endOfStream_ = false;
};

}  // namespace tessaly::graph
