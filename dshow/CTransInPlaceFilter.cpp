#include "dshow/CTransInPlaceFilter.h"

#include <new>

namespace {

CTransInPlaceOutputPin* InPlaceOutput(CTransformFilter* filter) {
  return static_cast<CTransInPlaceOutputPin*>(filter->GetPin(1));
}

}  // namespace

// ---------------------------------------------------------------------------
// CTransInPlaceInputPin

CTransInPlaceInputPin::CTransInPlaceInputPin(LPCTSTR objectName, CTransformFilter* filter,
                                             HRESULT* phr, LPCWSTR name)
    : CTransformInputPin(objectName, filter, phr, name) {}

STDMETHODIMP CTransInPlaceInputPin::GetAllocator(IMemAllocator** allocator) {
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  IMemInputPin* downstream = InPlaceOutput(m_pTransformFilter)->ConnectedIMemInputPin();
  if (downstream != nullptr) return downstream->GetAllocator(allocator);
  return CBaseInputPin::GetAllocator(allocator);
}

STDMETHODIMP CTransInPlaceInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  IMemInputPin* downstream = InPlaceOutput(m_pTransformFilter)->ConnectedIMemInputPin();
  if (downstream != nullptr) {
    const HRESULT hr = downstream->NotifyAllocator(allocator, readOnly);
    if (FAILED(hr)) return hr;
  }
  return CBaseInputPin::NotifyAllocator(allocator, readOnly);
}

HRESULT CTransInPlaceInputPin::CheckMediaType(const CMediaType* mediaType) {
  const HRESULT hr = m_pTransformFilter->CheckInputType(mediaType);
  if (hr != S_OK) return hr;
  IPin* downstream = InPlaceOutput(m_pTransformFilter)->GetConnected();
  if (downstream != nullptr && downstream->QueryAccept(mediaType) != S_OK) {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
// CTransInPlaceOutputPin

CTransInPlaceOutputPin::CTransInPlaceOutputPin(LPCTSTR objectName, CTransformFilter* filter,
                                               HRESULT* phr, LPCWSTR name)
    : CTransformOutputPin(objectName, filter, phr, name) {}

HRESULT CTransInPlaceOutputPin::CheckMediaType(const CMediaType* mediaType) {
  const CTransformInputPin& input = *m_pTransformFilter->m_pInput;
  // Compare first, so that only the input's own type reaches CheckInputType.
  if (input.IsConnected() && *mediaType != input.CurrentMediaType()) {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT hr = m_pTransformFilter->CheckInputType(mediaType);
  if (hr == S_OK && input.IsConnected()) {
    hr = m_pTransformFilter->CheckTransform(&input.CurrentMediaType(), mediaType);
  }
  return hr;
}

HRESULT CTransInPlaceOutputPin::GetMediaType(int position, CMediaType* mediaType) {
  if (mediaType == nullptr) return E_POINTER;
  const CTransformInputPin& input = *m_pTransformFilter->m_pInput;
  if (position != 0 || !input.IsConnected()) return S_FALSE;
  *mediaType = input.CurrentMediaType();
  return S_OK;
}

HRESULT CTransInPlaceOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
  if (pin == nullptr || allocator == nullptr) return E_POINTER;
  IMemAllocator* shared = m_pTransformFilter->m_pInput->PeekAllocator();
  if (shared == nullptr) return VFW_E_NO_ALLOCATOR;
  const HRESULT hr = pin->NotifyAllocator(shared, FALSE);
  if (FAILED(hr)) return hr;
  shared->AddRef();
  if (*allocator != nullptr) (*allocator)->Release();
  *allocator = shared;
  return S_OK;
}

HRESULT CTransInPlaceOutputPin::DecideBufferSize(IMemAllocator* /*allocator*/,
                                                 ALLOCATOR_PROPERTIES* /*request*/) {
  return S_OK;  // the upstream filter sized the shared allocator
}

// ---------------------------------------------------------------------------
// CTransInPlaceFilter

CTransInPlaceFilter::CTransInPlaceFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid,
                                         HRESULT* /*phr*/, bool bModifiesData)
    : CTransformFilter(name, outer, clsid), m_bModifiesData(bModifiesData) {}

HRESULT CTransInPlaceFilter::CreatePins() {
  HRESULT hr = S_OK;
  m_pInput.reset(new (std::nothrow)
                     CTransInPlaceInputPin(NAME("TransInPlace input pin"), this, &hr, L"Input"));
  m_pOutput.reset(new (std::nothrow) CTransInPlaceOutputPin(NAME("TransInPlace output pin"), this,
                                                            &hr, L"Output"));
  return hr;
}

HRESULT CTransInPlaceFilter::CheckTransform(const CMediaType* /*mtIn*/,
                                            const CMediaType* /*mtOut*/) {
  return S_OK;
}

HRESULT CTransInPlaceFilter::Receive(IMediaSample* sample) {
  const HRESULT hr = Transform(sample);
  if (hr == S_OK) return m_pOutput->Deliver(sample);
  if (hr == S_FALSE) return NOERROR;  // the transform dropped the sample
  return hr;
}
