// SPDX-License-Identifier: MIT
#include "dshow/CEnumPins.h"

#include <new>

#include "dshow/CBaseFilter.h"
#include "dshow/CBasePin.h"

CEnumPins::CEnumPins(CBaseFilter* filter, int position)
    : CUnknown(NAME("Pin enumerator"), nullptr),
      filter_(filter),
      position_(position),
      pinCount_(filter->GetPinCount()) {
  filter_->AddRef();
}

CEnumPins::~CEnumPins() {
  filter_->Release();
}

STDMETHODIMP CEnumPins::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IEnumPins) return GetInterface(static_cast<IEnumPins*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

bool CEnumPins::OutOfSync() const {
  return filter_->GetPinCount() != pinCount_;
}

STDMETHODIMP CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
  if (pins == nullptr) return E_POINTER;
  // Only a request for one pin may leave out the count fetched.
  if (fetched == nullptr && count != 1) return E_INVALIDARG;
  if (fetched != nullptr) *fetched = 0;
  if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG done = 0;
  while (done < count && position_ < pinCount_) {
    CBasePin* pin = filter_->GetPin(position_);
    if (pin == nullptr) break;
    ++position_;
    pins[done] = pin;
    pin->AddRef();
    ++done;
  }
  if (fetched != nullptr) *fetched = done;
  return done == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumPins::Skip(ULONG count) {
  if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  const ULONG left = static_cast<ULONG>(pinCount_ - position_);
  if (count > left) {
    position_ = pinCount_;
    return S_FALSE;
  }
  position_ += static_cast<int>(count);
  return S_OK;
}

STDMETHODIMP CEnumPins::Reset() {
  position_ = 0;
  pinCount_ = filter_->GetPinCount();
  return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** copy) {
  if (copy == nullptr) return E_POINTER;
  *copy = nullptr;
  if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  auto* clone = new (std::nothrow) CEnumPins(filter_, position_);
  if (clone == nullptr) return E_OUTOFMEMORY;
  return GetInterface(static_cast<IEnumPins*>(clone), reinterpret_cast<void**>(copy));
}
