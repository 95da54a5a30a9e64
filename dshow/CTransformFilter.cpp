#include "dshow/CTransformFilter.h"

#include <new>

#include "dshow/call_trace.h"

// ---------------------------------------------------------------------------
// CTransformInputPin

CTransformInputPin::CTransformInputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr,
                                       LPCWSTR name)
    : CBaseInputPin(objectName, filter, &filter->m_csFilter, phr, name),
      m_pTransformFilter(filter) {}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* mediaType) {
  return m_pTransformFilter->CheckInputType(mediaType);
}

STDMETHODIMP CTransformInputPin::Receive(IMediaSample* sample) {
  TRACE_PIN_CALL("IMemInputPin::Receive");
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr == S_OK) hr = m_pTransformFilter->Receive(sample);
  return hr;
}

STDMETHODIMP CTransformInputPin::EndOfStream() {
  TRACE_PIN_CALL("IPin::EndOfStream");
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CheckStreaming();
  if (hr == S_OK) hr = m_pTransformFilter->EndOfStream();
  return hr;
}

STDMETHODIMP CTransformInputPin::BeginFlush() {
  TRACE_PIN_CALL("IPin::BeginFlush");
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  CBaseInputPin::BeginFlush();
  return m_pTransformFilter->BeginFlush();
}

STDMETHODIMP CTransformInputPin::EndFlush() {
  TRACE_PIN_CALL("IPin::EndFlush");
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  CBaseInputPin::EndFlush();
  return m_pTransformFilter->EndFlush();
}

STDMETHODIMP CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop,
                                            double rate) {
  TRACE_PIN_CALL("IPin::NewSegment");
  CBasePin::NewSegment(start, stop, rate);
  return m_pTransformFilter->NewSegment(start, stop, rate);
}

// ---------------------------------------------------------------------------
// CTransformOutputPin

CTransformOutputPin::CTransformOutputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr,
                                         LPCWSTR name)
    : CBaseOutputPin(objectName, filter, &filter->m_csFilter, phr, name),
      m_pTransformFilter(filter),
      seeking_(static_cast<IPin*>(this), filter->m_pInput.get()) {}

STDMETHODIMP CTransformOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IMediaSeeking) {
    TRACE_PIN_CALL("IUnknown::QueryInterface(IMediaSeeking)");
    return GetInterface(static_cast<IMediaSeeking*>(&seeking_), ppv);
  }
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
  if (!m_pTransformFilter->m_pInput->IsConnected()) return VFW_E_NOT_CONNECTED;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* mediaType) {
  const CTransformInputPin& input = *m_pTransformFilter->m_pInput;
  if (!input.IsConnected()) return VFW_E_NOT_CONNECTED;
  return m_pTransformFilter->CheckTransform(&input.CurrentMediaType(), mediaType);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* /*allocator*/,
                                              ALLOCATOR_PROPERTIES* /*request*/) {
  return E_NOTIMPL;  // copying transforms are not provided
}

// ---------------------------------------------------------------------------
// CTransformFilter

CTransformFilter::CTransformFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csFilter, clsid) {}

CTransformFilter::~CTransformFilter() = default;

HRESULT CTransformFilter::CreatePins() {
  HRESULT hr = S_OK;
  m_pInput.reset(new (std::nothrow)
                     CTransformInputPin(NAME("Transform input pin"), this, &hr, L"XForm In"));
  m_pOutput.reset(new (std::nothrow)
                      CTransformOutputPin(NAME("Transform output pin"), this, &hr, L"XForm Out"));
  return hr;
}

CBasePin* CTransformFilter::GetPin(int n) {
  CAutoLock lock(&m_csFilter);
  if (!m_pInput || !m_pOutput) {
    if (FAILED(CreatePins()) || !m_pInput || !m_pOutput) {
      m_pInput.reset();
      m_pOutput.reset();
      return nullptr;
    }
  }
  if (n == 0) return m_pInput.get();
  if (n == 1) return m_pOutput.get();
  return nullptr;
}

STDMETHODIMP CTransformFilter::Stop() {
  CAutoLock filterLock(&m_csFilter);
  if (m_State == State_Stopped) return NOERROR;
  // Deactivating the input first decommits its allocator, which releases an
  // upstream thread waiting for a buffer; then wait for a Receive in progress.
  if (m_pInput && m_pInput->IsConnected()) m_pInput->Inactive();
  CAutoLock receiveLock(&m_csReceive);
  if (m_pOutput && m_pOutput->IsConnected()) m_pOutput->Inactive();
  const HRESULT hr = StopStreaming();
  if (SUCCEEDED(hr)) {
    m_State = State_Stopped;
    m_bEOSDelivered = false;
  }
  return hr;
}

STDMETHODIMP CTransformFilter::Pause() {
  CAutoLock filterLock(&m_csFilter);
  if (m_State == State_Paused) return NOERROR;
  if (m_State == State_Stopped) {
    CAutoLock receiveLock(&m_csReceive);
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
  if (m_pOutput) hr = m_pOutput->DeliverEndOfStream();
  m_bEOSDelivered = true;
  return hr;
}

HRESULT CTransformFilter::BeginFlush() {
  return m_pOutput ? m_pOutput->DeliverBeginFlush() : NOERROR;
}

HRESULT CTransformFilter::EndFlush() {
  return m_pOutput ? m_pOutput->DeliverEndFlush() : NOERROR;
}

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  return m_pOutput ? m_pOutput->DeliverNewSegment(start, stop, rate) : NOERROR;
}
