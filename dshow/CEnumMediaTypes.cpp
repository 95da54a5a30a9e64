// SPDX-License-Identifier: MIT
#include "dshow/CEnumMediaTypes.h"

#include <new>

#include "dshow/CBasePin.h"

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, int position)
    : CUnknown(NAME("Media type enumerator"), nullptr), pin_(pin), position_(position) {
  pin_->AddRef();
}

CEnumMediaTypes::~CEnumMediaTypes() {
  pin_->Release();
}

STDMETHODIMP CEnumMediaTypes::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IEnumMediaTypes) return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
  if (types == nullptr) return E_POINTER;
  if (fetched == nullptr && count != 1) return E_INVALIDARG;
  if (fetched != nullptr) *fetched = 0;
  ULONG done = 0;
  while (done < count) {
    CMediaType type;
    if (pin_->GetMediaType(position_, &type) != S_OK) break;
    auto* copy = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (copy == nullptr || FAILED(CopyMediaType(copy, &type))) {
      CoTaskMemFree(copy);
      // Hand back what was already copied; the rest is out of memory.
      if (done == 0) return E_OUTOFMEMORY;
      break;
    }
    types[done++] = copy;
    ++position_;
  }
  if (fetched != nullptr) *fetched = done;
  return done == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumMediaTypes::Skip(ULONG count) {
  CMediaType type;
  for (ULONG i = 0; i < count; ++i) {
    if (pin_->GetMediaType(position_, &type) != S_OK) return S_FALSE;
    ++position_;
  }
  return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Reset() {
  position_ = 0;
  return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Clone(IEnumMediaTypes** copy) {
  if (copy == nullptr) return E_POINTER;
  *copy = nullptr;
  auto* clone = new (std::nothrow) CEnumMediaTypes(pin_, position_);
  if (clone == nullptr) return E_OUTOFMEMORY;
  return GetInterface(static_cast<IEnumMediaTypes*>(clone), reinterpret_cast<void**>(copy));
}
