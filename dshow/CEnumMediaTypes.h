// SPDX-License-Identifier: MIT
// The media-type enumerator a pin hands out from EnumMediaTypes: it asks the
// pin's GetMediaType for position after position until the pin has no more,
// and holds a reference to the pin (and so to its filter).
#pragma once

#include "com/CUnknown.h"
#include "dshow/interfaces.h"

class CBasePin;

class CEnumMediaTypes final : public CUnknown, public IEnumMediaTypes {
 public:
  CEnumMediaTypes(CBasePin* pin, int position = 0);
  ~CEnumMediaTypes() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Each type is a CoTaskMemAlloc'd copy; the caller frees it with DeleteMediaType.
  STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumMediaTypes** copy) override;

 private:
  CBasePin* pin_;  // holds a reference
  int position_;
};
