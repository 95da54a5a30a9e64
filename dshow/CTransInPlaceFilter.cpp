// SPDX-License-Identifier: MIT
#include "dshow/CTransInPlaceFilter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dshow/call_trace.h"

// ---------------------------------------------------------------------------
// CTransInPlaceInputPin

CTransInPlaceInputPin::CTransInPlaceInputPin(LPCTSTR objectName, CTransformFilter* filter,
                                             HRESULT* phr, LPCWSTR name)
    : CTransformInputPin(objectName, filter, phr, name) {}

namespace {

CTransInPlaceFilter* InPlace(CTransformFilter* filter) {
  return static_cast<CTransInPlaceFilter*>(filter);
}

}  // namespace

STDMETHODIMP CTransInPlaceInputPin::GetAllocator(IMemAllocator** allocator) {
  TRACE_PIN_CALL("IMemInputPin::GetAllocator");
  if (allocator == nullptr) return E_POINTER;
  *allocator = nullptr;
  CAutoLock lock(lock_);
  IMemInputPin* downstream = InPlace(transformFilter_)->InPlaceOutput()->ConnectedIMemInputPin();
  if (downstream != nullptr && SUCCEEDED(downstream->GetAllocator(allocator)) &&
      *allocator != nullptr) {
    return S_OK;
  }
  return CBaseInputPin::GetAllocator(allocator);
}

STDMETHODIMP CTransInPlaceInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  TRACE_PIN_CALL("IMemInputPin::NotifyAllocator");
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  const HRESULT hr = CBaseInputPin::NotifyAllocator(allocator, readOnly);
  if (FAILED(hr)) return hr;
  CTransInPlaceOutputPin* output = InPlace(transformFilter_)->InPlaceOutput();
  if (output->IsConnected()) return output->RenegotiateAllocator();
  return S_OK;
}

STDMETHODIMP CTransInPlaceInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) {
  TRACE_PIN_CALL("IMemInputPin::GetAllocatorRequirements");
  if (properties == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  IMemInputPin* downstream = InPlace(transformFilter_)->InPlaceOutput()->ConnectedIMemInputPin();
  if (downstream != nullptr) return downstream->GetAllocatorRequirements(properties);
  return E_NOTIMPL;
}

STDMETHODIMP CTransInPlaceInputPin::ReceiveCanBlock() {
  TRACE_PIN_CALL("IMemInputPin::ReceiveCanBlock");
  IMemInputPin* downstream = InPlace(transformFilter_)->InPlaceOutput()->ConnectedIMemInputPin();
  // A copy waits for a free buffer of the output allocator.
  if (InPlace(transformFilter_)->UsingDifferentAllocators()) return S_OK;
  return downstream != nullptr ? downstream->ReceiveCanBlock() : S_FALSE;
}

HRESULT CTransInPlaceInputPin::CheckMediaType(const CMediaType* mediaType) {
  const HRESULT hr = transformFilter_->CheckInputType(mediaType);
  if (hr != S_OK) return hr;
  IPin* downstream = InPlace(transformFilter_)->InPlaceOutput()->GetConnected();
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
  const CTransformInputPin& input = *transformFilter_->input_;
  // Compare first, so that only the input's own type reaches CheckInputType.
  if (input.IsConnected() && *mediaType != input.CurrentMediaType()) {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT hr = transformFilter_->CheckInputType(mediaType);
  if (hr == S_OK && input.IsConnected()) {
    hr = transformFilter_->CheckTransform(&input.CurrentMediaType(), mediaType);
  }
  return hr;
}

HRESULT CTransInPlaceOutputPin::GetMediaType(int position, CMediaType* mediaType) {
  if (mediaType == nullptr) return E_POINTER;
  const CTransformInputPin& input = *transformFilter_->input_;
  if (position != 0 || !input.IsConnected()) return S_FALSE;
  *mediaType = input.CurrentMediaType();
  return S_OK;
}

HRESULT CTransInPlaceOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
  if (pin == nullptr || allocator == nullptr) return E_POINTER;
  const CTransInPlaceInputPin& input = *InPlace(transformFilter_)->InPlaceInput();
  IMemAllocator* shared = input.PeekAllocator();
  const bool needsWritable = input.IsReadOnly() && InPlace(transformFilter_)->modifiesData_;
  if (shared != nullptr && !needsWritable &&
      SUCCEEDED(pin->NotifyAllocator(shared, input.IsReadOnly() ? TRUE : FALSE))) {
    shared->AddRef();
    if (*allocator != nullptr) (*allocator)->Release();
    *allocator = shared;
    return S_OK;
  }
  // Downstream keeps buffers of its own: samples will be copied into them.
  return CTransformOutputPin::DecideAllocator(pin, allocator);
}

HRESULT CTransInPlaceOutputPin::DecideBufferSize(IMemAllocator* allocator,
                                                 ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  ALLOCATOR_PROPERTIES wanted = *request;
  IMemAllocator* upstream = InPlace(transformFilter_)->InPlaceInput()->PeekAllocator();
  ALLOCATOR_PROPERTIES incoming{};
  // The copies must hold whatever upstream's buffers hold.
  if (upstream == nullptr || FAILED(upstream->GetProperties(&incoming)) || incoming.cbBuffer <= 0) {
    return VFW_E_NO_ALLOCATOR;
  }
  wanted.cbBuffer = std::max(wanted.cbBuffer, incoming.cbBuffer + incoming.cbPrefix);
  wanted.cBuffers = std::max({wanted.cBuffers, incoming.cBuffers, LONG{1}});
  wanted.cbAlign = std::max(wanted.cbAlign, LONG{1});
  wanted.cbPrefix = std::max(wanted.cbPrefix, LONG{0});
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(&wanted, &actual);
  if (FAILED(hr)) return hr;
  if (actual.cbBuffer < incoming.cbBuffer || actual.cBuffers < 1) return E_FAIL;
  return S_OK;
}

HRESULT CTransInPlaceOutputPin::RenegotiateAllocator() {
  if (inputPin_ == nullptr) return VFW_E_NOT_CONNECTED;
  return DecideAllocator(inputPin_, &allocator_);
}

// ---------------------------------------------------------------------------
// CTransInPlaceFilter

CTransInPlaceFilter::CTransInPlaceFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid,
                                         HRESULT* /*phr*/, bool bModifiesData)
    : CTransformFilter(name, outer, clsid), modifiesData_(bModifiesData) {}

HRESULT CTransInPlaceFilter::CreatePins() {
  HRESULT hr = S_OK;
  input_.reset(new (std::nothrow)
                   CTransInPlaceInputPin(NAME("TransInPlace input pin"), this, &hr, L"Input"));
  output_.reset(new (std::nothrow)
                    CTransInPlaceOutputPin(NAME("TransInPlace output pin"), this, &hr, L"Output"));
  return hr;
}

CTransInPlaceInputPin* CTransInPlaceFilter::InPlaceInput() const {
  return static_cast<CTransInPlaceInputPin*>(input_.get());
}

CTransInPlaceOutputPin* CTransInPlaceFilter::InPlaceOutput() const {
  return static_cast<CTransInPlaceOutputPin*>(output_.get());
}

HRESULT CTransInPlaceFilter::CheckTransform(const CMediaType* /*mtIn*/,
                                            const CMediaType* /*mtOut*/) {
  return S_OK;
}

bool CTransInPlaceFilter::UsingDifferentAllocators() const {
  if (!input_ || !output_) return false;
  const IMemAllocator* output = output_->PeekAllocator();
  return output != nullptr && output != input_->PeekAllocator();
}

IMediaSample* CTransInPlaceFilter::Copy(IMediaSample* source, HRESULT* hr) {
  REFERENCE_TIME start = 0;
  REFERENCE_TIME end = 0;
  const HRESULT timed = source->GetTime(&start, &end);
  const bool hasStart = timed == S_OK || timed == VFW_S_NO_STOP_TIME;
  IMediaSample* copy = nullptr;
  *hr = output_->GetDeliveryBuffer(&copy, hasStart ? &start : nullptr,
                                   timed == S_OK ? &end : nullptr, 0);
  if (FAILED(*hr)) return nullptr;

  const LONG length = source->GetActualDataLength();
  BYTE* from = nullptr;
  BYTE* to = nullptr;
  if (length < 0 || length > copy->GetSize()) {
    *hr = VFW_E_BUFFER_OVERFLOW;
  } else if (FAILED(*hr = source->GetPointer(&from)) || FAILED(*hr = copy->GetPointer(&to))) {
    // *hr says why
  } else {
    if (length > 0) std::memcpy(to, from, static_cast<std::size_t>(length));
    *hr = copy->SetActualDataLength(length);
  }
  if (FAILED(*hr)) {
    copy->Release();
    return nullptr;
  }

  // Everything that describes the sample travels with the copy.
  copy->SetTime(hasStart ? &start : nullptr, timed == S_OK ? &end : nullptr);
  LONGLONG mediaStart = 0;
  LONGLONG mediaEnd = 0;
  if (source->GetMediaTime(&mediaStart, &mediaEnd) == S_OK) {
    copy->SetMediaTime(&mediaStart, &mediaEnd);
  } else {
    copy->SetMediaTime(nullptr, nullptr);
  }
  copy->SetSyncPoint(source->IsSyncPoint() == S_OK ? TRUE : FALSE);
  copy->SetPreroll(source->IsPreroll() == S_OK ? TRUE : FALSE);
  copy->SetDiscontinuity(source->IsDiscontinuity() == S_OK ? TRUE : FALSE);
  AM_MEDIA_TYPE* type = nullptr;
  if (source->GetMediaType(&type) == S_OK && type != nullptr) {
    copy->SetMediaType(type);
    DeleteMediaType(type);
  }
  *hr = S_OK;
  return copy;
}

HRESULT CTransInPlaceFilter::Receive(IMediaSample* sample) {
  IMediaSample* delivered = sample;
  if (sample != nullptr && UsingDifferentAllocators()) {
    HRESULT hr = S_OK;
    delivered = Copy(sample, &hr);
    if (delivered == nullptr) return hr;
  }
  HRESULT hr = Transform(delivered);
  if (hr == S_OK) {
    hr = output_->Deliver(delivered);
  } else if (hr == S_FALSE) {
    hr = NOERROR;  // the transform dropped the sample
  }
  if (delivered != sample) delivered->Release();
  return hr;
}
