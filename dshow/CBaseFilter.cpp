// SPDX-License-Identifier: MIT
#include "dshow/CBaseFilter.h"

#include <algorithm>
#include <new>

#include "dshow/CBasePin.h"
#include "dshow/CEnumPins.h"
#include "dshow/call_trace.h"

// Runs a filter's state machine and answers the graph's queries about its clock, pins and name.
// Run goes through Pause, which activates connected pins before the state leaves Stopped, and Stop
// deactivates them before the state returns there. The pins come from the derived class through
// GetPinCount and GetPin, and CBasePin reads the state to refuse connection changes while the
// filter is active. Run calls Pause with the filter lock held, so that lock must allow re-entry by
// the same thread.
CBaseFilter::CBaseFilter(LPCTSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid)
    : CUnknown(name, outer), lock_(lock), clsid_(clsid) {}

CBaseFilter::CBaseFilter(LPCTSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid,
                         HRESULT* /*phr*/)
    : CBaseFilter(name, outer, lock, clsid) {}

CBaseFilter::~CBaseFilter() {
  if (clock_ != nullptr) clock_->Release();
}

STDMETHODIMP CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  // IBaseFilter derives from IMediaFilter and that from IPersist, so one pointer serves all three
  // ids.
  if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist) {
    return GetInterface(static_cast<IBaseFilter*>(this), ppv);
  }
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* clsid) {
  TRACE_CALL("IPersist::GetClassID");
  if (clsid == nullptr) return E_POINTER;
  *clsid = clsid_;
  return S_OK;
}

STDMETHODIMP CBaseFilter::Stop() {
  TRACE_CALL("IMediaFilter::Stop");
  CAutoLock lock(lock_);
  HRESULT result = S_OK;
  if (state_ != State_Stopped) {
    for (int i = 0; i < GetPinCount(); ++i) {
      CBasePin* pin = GetPin(i);
      if (pin == nullptr || !pin->IsConnected()) continue;
      const HRESULT hr = pin->Inactive();
      // The first failure is kept, yet the loop goes on and the state still becomes Stopped. If
      // three pins return S_OK, E_FAIL and E_OUTOFMEMORY, all three are deactivated and Stop
      // returns E_FAIL.
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
  }
  state_ = State_Stopped;
  return result;
}

STDMETHODIMP CBaseFilter::Pause() {
  TRACE_CALL("IMediaFilter::Pause");
  CAutoLock lock(lock_);
  // Coming from Running, the pins stay as they are: they were activated on the way out of Stopped.
  if (state_ == State_Stopped) {
    for (int i = 0; i < GetPinCount(); ++i) {
      CBasePin* pin = GetPin(i);
      if (pin == nullptr || !pin->IsConnected()) continue;
      const HRESULT hr = pin->Active();
      if (FAILED(hr)) return hr;
    }
  }
  state_ = State_Paused;
  return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME start) {
  TRACE_CALL("IMediaFilter::Run");
  CAutoLock lock(lock_);
  // Stored before Pause, so an override of Pause already sees the new start time.
  startTime_ = start;
  if (state_ == State_Stopped) {
    const HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  state_ = State_Running;
  return S_OK;
}

// Takes no lock: state_ is atomic, so a caller need not wait for a Stop that holds the filter
// lock.
STDMETHODIMP CBaseFilter::GetState(DWORD /*millisecondsTimeout*/, FILTER_STATE* state) {
  TRACE_CALL("IMediaFilter::GetState");
  if (state == nullptr) return E_POINTER;
  *state = state_;
  return S_OK;
}

// The filter keeps a reference to the graph's clock (null: run as fast as
// samples come) and hands it out on request.
STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* clock) {
  TRACE_CALL("IMediaFilter::SetSyncSource");
  CAutoLock lock(lock_);
  // AddRef comes before Release because the same clock may be set again; the other order could
  // drop its last reference.
  if (clock != nullptr) clock->AddRef();
  if (clock_ != nullptr) clock_->Release();
  clock_ = clock;
  return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** clock) {
  TRACE_CALL("IMediaFilter::GetSyncSource");
  if (clock == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  *clock = clock_;
  // The caller gets a reference of its own and must release it.
  if (clock_ != nullptr) clock_->AddRef();
  return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** pins) {
  TRACE_CALL("IBaseFilter::EnumPins");
  if (pins == nullptr) return E_POINTER;
  *pins = nullptr;
  auto* enumerator = new (std::nothrow) CEnumPins(this);
  if (enumerator == nullptr) return E_OUTOFMEMORY;
  return GetInterface(static_cast<IEnumPins*>(enumerator), reinterpret_cast<void**>(pins));
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
  TRACE_CALL("IBaseFilter::FindPin");
  if (id == nullptr || pin == nullptr) return E_POINTER;
  *pin = nullptr;
  CAutoLock lock(lock_);
  for (int i = 0; i < GetPinCount(); ++i) {
    CBasePin* candidate = GetPin(i);
    if (candidate != nullptr && candidate->Name() == id) {
      return GetInterface(static_cast<IPin*>(candidate), reinterpret_cast<void**>(pin));
    }
  }
  return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  TRACE_CALL("IBaseFilter::QueryFilterInfo");
  if (info == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  // Leaves room for the terminator: a name of exactly MAX_FILTER_NAME characters loses its last
  // one.
  const std::size_t length = std::min<std::size_t>(name_.size(), MAX_FILTER_NAME - 1);
  std::copy_n(name_.begin(), length, info->achName);
  info->achName[length] = L'\0';
  // The caller receives a reference of its own to the graph, when there is one.
  info->pGraph = graph_;
  if (graph_ != nullptr) graph_->AddRef();
  return S_OK;
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  TRACE_CALL("IBaseFilter::JoinFilterGraph");
  CAutoLock lock(lock_);
  // Stored without AddRef, so the graph must pass null here before it goes away.
  graph_ = graph;
  name_ = name != nullptr ? name : L"";
  return S_OK;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR* vendorInfo) {
  TRACE_CALL("IBaseFilter::QueryVendorInfo");
  if (vendorInfo == nullptr) return E_POINTER;
  *vendorInfo = nullptr;
  return E_NOTIMPL;
}
