// SPDX-License-Identifier: MIT
// The pin enumerator a filter hands out from EnumPins. It walks the filter's
// pins by index and holds a reference to the filter, so the pins it returns
// stay valid. A filter whose pin count changes makes the enumerator report
// VFW_E_ENUM_OUT_OF_SYNC until Reset.
#pragma once

#include <atomic>

#include "com/CUnknown.h"
#include "dshow/interfaces.h"

class CBaseFilter;

class CEnumPins final : public CUnknown, public IEnumPins {
 public:
  // Starts at `position`; a clone continues where its original stands.
  CEnumPins(CBaseFilter* filter, int position = 0);
  ~CEnumPins() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumPins** copy) override;

 private:
  bool OutOfSync() const;

  CBaseFilter* filter_;  // holds a reference
  int position_;
  int pinCount_;  // the filter's pin count when the walk began
};
