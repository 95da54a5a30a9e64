#include "dshow/CBaseFilter.h"

#include <algorithm>
#include <new>

#include "dshow/CBasePin.h"
#include "dshow/CEnumPins.h"
#include "dshow/call_trace.h"

CBaseFilter::CBaseFilter(LPCTSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid)
    : CUnknown(name, outer), m_pLock(lock), clsid_(clsid) {}

CBaseFilter::CBaseFilter(LPCTSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid,
                         HRESULT* /*phr*/)
    : CBaseFilter(name, outer, lock, clsid) {}

CBaseFilter::~CBaseFilter() {
  if (m_pClock != nullptr) m_pClock->Release();
}

STDMETHODIMP CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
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
  CAutoLock lock(m_pLock);
  HRESULT result = S_OK;
  if (m_State != State_Stopped) {
    for (int i = 0; i < GetPinCount(); ++i) {
      CBasePin* pin = GetPin(i);
      if (pin == nullptr || !pin->IsConnected()) continue;
      const HRESULT hr = pin->Inactive();
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
  }
  m_State = State_Stopped;
  return result;
}

STDMETHODIMP CBaseFilter::Pause() {
  TRACE_CALL("IMediaFilter::Pause");
  CAutoLock lock(m_pLock);
  if (m_State == State_Stopped) {
    for (int i = 0; i < GetPinCount(); ++i) {
      CBasePin* pin = GetPin(i);
      if (pin == nullptr || !pin->IsConnected()) continue;
      const HRESULT hr = pin->Active();
      if (FAILED(hr)) return hr;
    }
  }
  m_State = State_Paused;
  return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME start) {
  TRACE_CALL("IMediaFilter::Run");
  CAutoLock lock(m_pLock);
  m_tStart = start;
  if (m_State == State_Stopped) {
    const HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  m_State = State_Running;
  return S_OK;
}

STDMETHODIMP CBaseFilter::GetState(DWORD /*millisecondsTimeout*/, FILTER_STATE* state) {
  TRACE_CALL("IMediaFilter::GetState");
  if (state == nullptr) return E_POINTER;
  *state = m_State;
  return S_OK;
}

// The filter keeps a reference to the graph's clock (null: run as fast as
// samples come) and hands it out on request.
STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* clock) {
  TRACE_CALL("IMediaFilter::SetSyncSource");
  CAutoLock lock(m_pLock);
  if (clock != nullptr) clock->AddRef();
  if (m_pClock != nullptr) m_pClock->Release();
  m_pClock = clock;
  return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** clock) {
  TRACE_CALL("IMediaFilter::GetSyncSource");
  if (clock == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  *clock = m_pClock;
  if (m_pClock != nullptr) m_pClock->AddRef();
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
  CAutoLock lock(m_pLock);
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
  CAutoLock lock(m_pLock);
  const std::size_t length = std::min<std::size_t>(name_.size(), MAX_FILTER_NAME - 1);
  std::copy_n(name_.begin(), length, info->achName);
  info->achName[length] = L'\0';
  // The caller receives a reference of its own to the graph, when there is one.
  info->pGraph = m_pGraph;
  if (m_pGraph != nullptr) m_pGraph->AddRef();
  return S_OK;
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  TRACE_CALL("IBaseFilter::JoinFilterGraph");
  CAutoLock lock(m_pLock);
  m_pGraph = graph;
  name_ = name != nullptr ? name : L"";
  return S_OK;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR* vendorInfo) {
  TRACE_CALL("IBaseFilter::QueryVendorInfo");
  if (vendorInfo == nullptr) return E_POINTER;
  *vendorInfo = nullptr;
  return E_NOTIMPL;
}
