// SPDX-License-Identifier: MIT
#include "graph/null_renderer_filter.h"

#include "com/new_object.h"

namespace tessaly::graph {

NullRendererPin::NullRendererPin(NullRendererFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(NAME("Null renderer input pin"), filter, lock, phr, L"In"), renderer_(filter) {}

HRESULT NullRendererPin::CheckMediaType(const CMediaType* /*mediaType*/) {
  return S_OK;
}

STDMETHODIMP NullRendererPin::Receive(IMediaSample* sample) {
  const HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  renderer_->Record(sample);
  return S_OK;
}

STDMETHODIMP NullRendererPin::EndOfStream() {
  const HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  renderer_->RecordEndOfStream();
  return S_OK;
}

NullRendererFilter::NullRendererFilter(RecordDetail detail, HRESULT* phr)
    : CBaseFilter(NAME("Null renderer"), nullptr, &filterLock_, kClassId), detail_(detail) {
  if (const HRESULT hr = com::NewOwned(pin_, this, &filterLock_); FAILED(hr)) *phr = hr;
}

NullRendererFilter::~NullRendererFilter() = default;

CBasePin* NullRendererFilter::GetPin(int n) {
  return n == 0 ? pin_.get() : nullptr;
}

STDMETHODIMP NullRendererFilter::Pause() {
  CAutoLock lock(&filterLock_);
  if (IsStopped()) {
    std::lock_guard record(recordMutex_);
    rendered_ = StreamRecord{};
    endOfStream_ = false;
  }
  return CBaseFilter::Pause();
}

void NullRendererFilter::Record(IMediaSample* sample) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data))) return;
  const LONG length = sample->GetActualDataLength();
  std::lock_guard record(recordMutex_);
  rendered_.Add(sample, data, length > 0 ? static_cast<std::size_t>(length) : 0, detail_);
}

void NullRendererFilter::RecordEndOfStream() {
  std::lock_guard record(recordMutex_);
  endOfStream_ = true;
}

StreamRecord NullRendererFilter::Rendered() const {
  std::lock_guard record(recordMutex_);
  return rendered_;
}

bool NullRendererFilter::EndOfStreamRendered() const {
  std::lock_guard record(recordMutex_);
  return endOfStream_;
}

}  // namespace tessaly::graph
