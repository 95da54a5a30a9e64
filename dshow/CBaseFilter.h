// SPDX-License-Identifier: MIT
// The base of every filter: identity, the Stopped/Paused/Running state and
// access to the pins by index and by name.
#pragma once

#include <atomic>
#include <string>

#include "com/CUnknown.h"
#include "dshow/CCritSec.h"
#include "dshow/interfaces.h"

class CBasePin;

class CBaseFilter : public CUnknown, public IBaseFilter {
 public:
  // `lock` is the filter lock, which guards state changes and connections.
  CBaseFilter(LPCTSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid);
  CBaseFilter(LPCTSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid, HRESULT* phr);
  ~CBaseFilter() override;

  DECLARE_IUNKNOWN
  // IBaseFilter, IMediaFilter and IPersist, then the base's IUnknown.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IPersist
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  // IMediaFilter. Pause from Stopped activates the connected pins, Stop
  // deactivates them; Run from Stopped pauses first.
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD millisecondsTimeout, FILTER_STATE* state) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
  // IBaseFilter. EnumPins walks GetPin by index; FindPin looks a pin up by
  // its name (which is also its id).
  STDMETHODIMP EnumPins(IEnumPins** pins) override;
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  STDMETHODIMP QueryVendorInfo(LPWSTR* vendorInfo) override;

  virtual int GetPinCount() PURE;
  virtual CBasePin* GetPin(int n) PURE;

  bool IsStopped() const { return state_ == State_Stopped; }
  bool IsActive() const { return state_ != State_Stopped; }

 protected:
  std::atomic<FILTER_STATE> state_{State_Stopped};
  CCritSec* lock_;
  REFERENCE_TIME startTime_ = 0;
  IFilterGraph* graph_ = nullptr;     // the graph holds a reference to us, we none to it
  IReferenceClock* clock_ = nullptr;  // holds a reference; null runs without a clock

 private:
  CLSID clsid_;
  std::wstring name_;
};
