// SPDX-License-Identifier: MIT
#include "dshow/CTransformFilter.h"

#include <new>

#include "dshow/call_trace.h"

// ---------------------------------------------------------------------------
// CTransformInputPin

CTransformInputPin::CTransformInputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr,
                                       LPCWSTR name)
    : CBaseInputPin(objectName, filter, &filter->filterLock_, phr, name),
      transformFilter_(filter) {}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* mediaType) {
  return transformFilter_->CheckInputType(mediaType);
}

STDMETHODIMP CTransformInputPin::Receive(IMediaSample* sample) {
  TRACE_PIN_CALL("IMemInputPin::Receive");
  CAutoLock lock(&transformFilter_->receiveLock_);
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr == S_OK) hr = transformFilter_->Receive(sample);
  return hr;
}

STDMETHODIMP CTransformInputPin::EndOfStream() {
  TRACE_PIN_CALL("IPin::EndOfStream");
  CAutoLock lock(&transformFilter_->receiveLock_);
  HRESULT hr = CheckStreaming();
  if (hr == S_OK) hr = transformFilter_->EndOfStream();
  return hr;
}

STDMETHODIMP CTransformInputPin::BeginFlush() {
  TRACE_PIN_CALL("IPin::BeginFlush");
  CAutoLock lock(&transformFilter_->filterLock_);
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  CBaseInputPin::BeginFlush();
  return transformFilter_->BeginFlush();
}

STDMETHODIMP CTransformInputPin::EndFlush() {
  TRACE_PIN_CALL("IPin::EndFlush");
  CAutoLock lock(&transformFilter_->filterLock_);
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  CBaseInputPin::EndFlush();
  return transformFilter_->EndFlush();
}

STDMETHODIMP CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop,
                                            double rate) {
  TRACE_PIN_CALL("IPin::NewSegment");
  CBasePin::NewSegment(start, stop, rate);
  return transformFilter_->NewSegment(start, stop, rate);
}

// ---------------------------------------------------------------------------
// CTransformOutputPin

CTransformOutputPin::CTransformOutputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr,
                                         LPCWSTR name)
    : CBaseOutputPin(objectName, filter, &filter->filterLock_, phr, name),
      transformFilter_(filter),
      seeking_(static_cast<IPin*>(this), filter->input_.get()) {}

STDMETHODIMP CTransformOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IMediaSeeking) {
    TRACE_PIN_CALL("IUnknown::QueryInterface(IMediaSeeking)");
    return GetInterface(static_cast<IMediaSeeking*>(&seeking_), ppv);
  }
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
  if (!transformFilter_->input_->IsConnected()) return VFW_E_NOT_CONNECTED;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* mediaType) {
  const CTransformInputPin& input = *transformFilter_->input_;
  if (!input.IsConnected()) return VFW_E_NOT_CONNECTED;
  return transformFilter_->CheckTransform(&input.CurrentMediaType(), mediaType);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* /*allocator*/,
                                              ALLOCATOR_PROPERTIES* /*request*/) {
  return E_NOTIMPL;  // copying transforms are not provided
}

// ---------------------------------------------------------------------------
// CTransformFilter

CTransformFilter::CTransformFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid)
    : CBaseFilter(name, outer, &filterLock_, clsid) {}

CTransformFilter::~CTransformFilter() = default;

HRESULT CTransformFilter::CreatePins() {
  HRESULT hr = S_OK;
  input_.reset(new (std::nothrow)
                   CTransformInputPin(NAME("Transform input pin"), this, &hr, L"XForm In"));
  output_.reset(new (std::nothrow)
                    CTransformOutputPin(NAME("Transform output pin"), this, &hr, L"XForm Out"));
  return hr;
}

CBasePin* CTransformFilter::GetPin(int n) {
  CAutoLock lock(&filterLock_);
  if (!input_ || !output_) {
    if (FAILED(CreatePins()) || !input_ || !output_) {
      input_.reset();
      output_.reset();
      return nullptr;
    }
  }
  if (n == 0) return input_.get();
  if (n == 1) return output_.get();
  return nullptr;
}

STDMETHODIMP CTransformFilter::Stop() {
  TRACE_CALL("IMediaFilter::Stop");
  CAutoLock filterLock(&filterLock_);
  if (state_ == State_Stopped) return NOERROR;
  // Deactivating the input first decommits its allocator, which releases an
  // upstream thread waiting for a buffer; then wait for a Receive in progress.
  if (input_ && input_->IsConnected()) input_->Inactive();
  CAutoLock receiveLock(&receiveLock_);
  if (output_ && output_->IsConnected()) output_->Inactive();
  const HRESULT hr = StopStreaming();
  if (SUCCEEDED(hr)) {
    state_ = State_Stopped;
    endOfStreamDelivered_ = false;
  }
  return hr;
}

STDMETHODIMP CTransformFilter::Pause() {
  CAutoLock filterLock(&filterLock_);
  if (state_ == State_Paused) return NOERROR;
  if (state_ == State_Stopped) {
    CAutoLock receiveLock(&receiveLock_);
    const HRESULT hr = StartStreaming();
    if (FAILED(hr)) return hr;
  }
  return CBaseFilter::Pause();
}

HRESULT CTransformFilter::Receive(IMediaSample* /*sample*/) {
  return E_NOTIMPL;  // copying transforms are not provided
}

HRESULT CTransformFilter::StartStreaming() {
  return NOERROR;
}

HRESULT CTransformFilter::StopStreaming() {
  return NOERROR;
}

HRESULT CTransformFilter::EndOfStream() {
  HRESULT hr = NOERROR;
  if (output_) hr = output_->DeliverEndOfStream();
  endOfStreamDelivered_ = true;
  return hr;
}

HRESULT CTransformFilter::BeginFlush() {
  return output_ ? output_->DeliverBeginFlush() : NOERROR;
}

HRESULT CTransformFilter::EndFlush() {
  return output_ ? output_->DeliverEndFlush() : NOERROR;
}

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  return output_ ? output_->DeliverNewSegment(start, stop, rate) : NOERROR;
}
