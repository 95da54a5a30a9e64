// SPDX-License-Identifier: MIT
#include "dshow/CBasePin.h"

#include <algorithm>
#include <new>

#include "dshow/CBaseFilter.h"
#include "dshow/CEnumMediaTypes.h"
#include "dshow/CMemAllocator.h"
#include "dshow/call_trace.h"

namespace {

// A failed check refuses with its own code; S_FALSE becomes a refusal code.
HRESULT RefusalOf(HRESULT check) {
  // S_FALSE is a success code, so a plain SUCCEEDED test would take it for acceptance. Here
  // S_FALSE becomes VFW_E_TYPE_NOT_ACCEPTED, while E_INVALIDARG stays as it is.
  if (check == S_OK) return S_OK;
  return FAILED(check) ? check : VFW_E_TYPE_NOT_ACCEPTED;
}

}  // namespace

// ---------------------------------------------------------------------------
// CBasePin

CBasePin::CBasePin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* /*phr*/,
                   LPCWSTR pinName, PIN_DIRECTION direction)
    : CUnknown(objectName, nullptr),
      filter_(filter),
      lock_(lock),
      direction_(direction),
      name_(pinName != nullptr ? pinName : L"") {}

CBasePin::~CBasePin() {
  if (connected_ != nullptr) connected_->Release();
}

STDMETHODIMP CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IPin) return GetInterface(static_cast<IPin*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// A pin lives exactly as long as its filter.
STDMETHODIMP_(ULONG) CBasePin::NonDelegatingAddRef() {
  return filter_->AddRef();
}

// Dropping the last reference can destroy the filter and this pin with it, so a caller must not
// touch the pin afterwards.
STDMETHODIMP_(ULONG) CBasePin::NonDelegatingRelease() {
  return filter_->Release();
}

bool CBasePin::IsStopped() const {
  return filter_->IsStopped();
}

// Connects in three steps: record the peer here, let the peer accept through ReceiveConnection,
// then finish with CompleteConnect. A failure undoes the steps already taken, so the pin ends
// unconnected. Without a given type, only the one at position 0 is tried.
STDMETHODIMP CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) {
  TRACE_PIN_CALL("IPin::Connect");
  if (receivePin == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped()) return VFW_E_NOT_STOPPED;

  CMediaType type;
  if (mediaType != nullptr) {
    type = *mediaType;
  } else if (GetMediaType(0, &type) != S_OK) {
    return VFW_E_NO_ACCEPTABLE_TYPES;
  }

  // The peer is recorded before it is asked, so this pin already counts as connected when the peer
  // calls back during ReceiveConnection.
  HRESULT hr = AcceptConnection(receivePin, type);
  if (FAILED(hr)) return hr;
  hr = receivePin->ReceiveConnection(this, &type);
  if (FAILED(hr)) {
    // The peer has refused, so only this side needs undoing.
    DropConnection();
    return hr;
  }
  hr = CompleteConnect(receivePin);
  if (FAILED(hr)) {
    // By now the peer has recorded the connection too. Without this call it would keep its
    // reference and answer later attempts with VFW_E_ALREADY_CONNECTED.
    receivePin->Disconnect();
    DropConnection();
    return hr;
  }
  return S_OK;
}

// The receiving half of Connect, called by the peer. It makes the same checks on this side and
// runs this pin's own CompleteConnect.
STDMETHODIMP CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mediaType) {
  TRACE_PIN_CALL("IPin::ReceiveConnection");
  if (connector == nullptr || mediaType == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  HRESULT hr = AcceptConnection(connector, CMediaType(*mediaType));
  if (SUCCEEDED(hr)) hr = CompleteConnect(connector);
  // After a failed AcceptConnection this runs BreakConnect a second time, so overrides must
  // tolerate repeated calls; those here do so by nulling their pointers.
  if (FAILED(hr)) DropConnection();
  // Other success codes from CompleteConnect are reduced to S_OK.
  return SUCCEEDED(hr) ? S_OK : hr;
}

// Checks the peer first, then the type, and records the peer last, so a refusal leaves connected_
// unset. Call it with the filter lock held and the pin unconnected, since it overwrites connected_
// without releasing an old peer.
HRESULT CBasePin::AcceptConnection(IPin* pin, const CMediaType& type) {
  HRESULT hr = CheckConnect(pin);
  if (SUCCEEDED(hr)) hr = RefusalOf(CheckMediaType(&type));
  if (SUCCEEDED(hr)) hr = SetMediaType(&type);
  if (FAILED(hr)) {
    // CheckConnect may already have taken resources, as the output pin does with the peer's
    // IMemInputPin; BreakConnect gives them back.
    BreakConnect();
    return hr;
  }
  pin->AddRef();
  // The filter lock is already held here, so the order is filter lock, then connectionLock_.
  // Taking them the other way round elsewhere could deadlock.
  CAutoLock hold(&connectionLock_);
  connected_ = pin;
  return S_OK;
}

// Undoes AcceptConnection and also works on a pin that has no peer. BreakConnect runs first, while
// overrides can still reach the peer through GetConnected.
void CBasePin::DropConnection() {
  BreakConnect();
  IPin* dropped = nullptr;
  {
    CAutoLock hold(&connectionLock_);
    dropped = connected_;
    connected_ = nullptr;
  }
  // Released outside connectionLock_, because this may be the last reference to the peer's filter
  // and its teardown can run other code.
  if (dropped != nullptr) dropped->Release();
  mediaType_ = CMediaType();
}

STDMETHODIMP CBasePin::Disconnect() {
  TRACE_PIN_CALL("IPin::Disconnect");
  CAutoLock lock(lock_);
  // The state is tested before the connection, so an unconnected pin of an active filter returns
  // VFW_E_NOT_STOPPED rather than S_FALSE.
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  if (!IsConnected()) return S_FALSE;
  DropConnection();
  return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** pin) {
  TRACE_PIN_CALL("IPin::ConnectedTo");
  if (pin == nullptr) return E_POINTER;
  // AddRef must happen under this lock too; otherwise DropConnection could release the peer
  // between the read and the AddRef.
  CAutoLock hold(&connectionLock_);
  *pin = connected_;
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  connected_->AddRef();
  return S_OK;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* mediaType) {
  TRACE_PIN_CALL("IPin::ConnectionMediaType");
  if (mediaType == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  if (!IsConnected()) {
    *mediaType = CMediaType();
    return VFW_E_NOT_CONNECTED;
  }
  // CopyMediaType duplicates the format block, so the caller owns the result and must free it.
  return CopyMediaType(mediaType, &mediaType_);
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* info) {
  TRACE_PIN_CALL("IPin::QueryPinInfo");
  if (info == nullptr) return E_POINTER;
  info->pFilter = filter_;
  // The caller must release pFilter.
  filter_->AddRef();
  info->dir = direction_;
  // Longer names are cut to MAX_PIN_NAME - 1 characters plus the terminator, whereas QueryId
  // returns the name in full.
  const std::size_t length = std::min<std::size_t>(name_.size(), MAX_PIN_NAME - 1);
  std::copy_n(name_.begin(), length, info->achName);
  info->achName[length] = L'\0';
  return S_OK;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* direction) {
  TRACE_PIN_CALL("IPin::QueryDirection");
  if (direction == nullptr) return E_POINTER;
  *direction = direction_;
  return S_OK;
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* id) {
  TRACE_PIN_CALL("IPin::QueryId");
  if (id == nullptr) return E_POINTER;
  // The caller frees this with CoTaskMemFree. The extra element is the terminator: a name of 3
  // characters takes 4 WCHARs, or 8 bytes.
  auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((name_.size() + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::copy(name_.begin(), name_.end(), copy);
  copy[name_.size()] = L'\0';
  *id = copy;
  return S_OK;
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* mediaType) {
  TRACE_PIN_CALL("IPin::QueryAccept");
  if (mediaType == nullptr) return E_POINTER;
  const CMediaType type(*mediaType);
  // Failure codes from the check are also reported as S_FALSE, so the caller sees a plain yes or
  // no.
  return CheckMediaType(&type) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** types) {
  TRACE_PIN_CALL("IPin::EnumMediaTypes");
  if (types == nullptr) return E_POINTER;
  *types = nullptr;
  auto* enumerator = new (std::nothrow) CEnumMediaTypes(this);
  if (enumerator == nullptr) return E_OUTOFMEMORY;
  return GetInterface(static_cast<IEnumMediaTypes*>(enumerator), reinterpret_cast<void**>(types));
}

STDMETHODIMP CBasePin::QueryInternalConnections(IPin** /*pins*/, ULONG* /*count*/) {
  TRACE_PIN_CALL("IPin::QueryInternalConnections");
  // By DirectShow convention E_NOTIMPL means that all input pins connect to all output pins.
  return E_NOTIMPL;
}

// The stream calls succeed without effect here. Nothing is passed downstream, so a derived pin
// that needs forwarding must override them.
STDMETHODIMP CBasePin::EndOfStream() {
  TRACE_PIN_CALL("IPin::EndOfStream");
  return S_OK;
}
STDMETHODIMP CBasePin::BeginFlush() {
  TRACE_PIN_CALL("IPin::BeginFlush");
  return S_OK;
}
STDMETHODIMP CBasePin::EndFlush() {
  TRACE_PIN_CALL("IPin::EndFlush");
  return S_OK;
}

STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME /*start*/, REFERENCE_TIME /*stop*/,
                                  double /*rate*/) {
  TRACE_PIN_CALL("IPin::NewSegment");
  return S_OK;
}

// A pin that keeps this default can connect only with a type given by the caller: Connect turns
// the failure into VFW_E_NO_ACCEPTABLE_TYPES.
HRESULT CBasePin::GetMediaType(int /*position*/, CMediaType* /*mediaType*/) {
  return E_UNEXPECTED;
}

HRESULT CBasePin::SetMediaType(const CMediaType* mediaType) {
  mediaType_ = *mediaType;
  return S_OK;
}

// Requires opposite directions: output to input passes, output to output gives
// VFW_E_INVALID_DIRECTION, as does a peer that cannot tell its direction.
HRESULT CBasePin::CheckConnect(IPin* pin) {
  PIN_DIRECTION direction = PINDIR_INPUT;
  if (FAILED(pin->QueryDirection(&direction))) return VFW_E_INVALID_DIRECTION;
  return direction == direction_ ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin* /*receivePin*/) {
  return S_OK;
}
HRESULT CBasePin::BreakConnect() {
  return S_OK;
}
HRESULT CBasePin::Active() {
  return S_OK;
}
HRESULT CBasePin::Inactive() {
  return S_OK;
}

// ---------------------------------------------------------------------------
// CBaseInputPin

CBaseInputPin::CBaseInputPin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                             LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, phr, pinName, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
  if (allocator_ != nullptr) allocator_->Release();
}

STDMETHODIMP CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IMemInputPin) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
  TRACE_PIN_CALL("IMemInputPin::GetAllocator");
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  // Created on first request and then kept, so later calls hand out the same allocator until
  // NotifyAllocator replaces it or BreakConnect drops it.
  if (allocator_ == nullptr) {
    allocator_ = CMemAllocator::Create();
    if (allocator_ == nullptr) return E_OUTOFMEMORY;
  }
  *allocator = allocator_;
  allocator_->AddRef();
  return S_OK;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  TRACE_PIN_CALL("IMemInputPin::NotifyAllocator");
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  // The peer often passes back the allocator it got from GetAllocator. Adding the new reference
  // first keeps that object alive when the old one is released.
  allocator->AddRef();
  if (allocator_ != nullptr) allocator_->Release();
  allocator_ = allocator;
  readOnly_ = readOnly;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* /*properties*/) {
  TRACE_PIN_CALL("IMemInputPin::GetAllocatorRequirements");
  return E_NOTIMPL;
}

// S_FALSE is a success code, so callers must compare with S_OK; SUCCEEDED would let samples
// through during a flush. No lock is taken, so the streaming thread does not wait for a Stop in
// progress.
HRESULT CBaseInputPin::CheckStreaming() {
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  if (IsStopped()) return VFW_E_WRONG_STATE;
  if (flushing_) return S_FALSE;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* sample) {
  TRACE_PIN_CALL("IMemInputPin::Receive");
  if (sample == nullptr) return E_POINTER;
  return CheckStreaming();
}

STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) {
  TRACE_PIN_CALL("IMemInputPin::ReceiveMultiple");
  if (samples == nullptr || processed == nullptr) return E_POINTER;
  *processed = 0;
  HRESULT hr = S_OK;
  // `processed` counts samples that returned S_OK. With 5 samples and S_FALSE on the third, it
  // ends at 2 and S_FALSE is returned. A count of 0 returns S_OK.
  while (*processed < count) {
    hr = Receive(samples[*processed]);
    if (hr != S_OK) break;
    ++*processed;
  }
  return hr;
}

STDMETHODIMP CBaseInputPin::ReceiveCanBlock() {
  TRACE_PIN_CALL("IMemInputPin::ReceiveCanBlock");
  // S_FALSE promises that Receive does not block. A derived pin whose Receive can wait must
  // override this.
  return S_FALSE;
}

STDMETHODIMP CBaseInputPin::BeginFlush() {
  TRACE_PIN_CALL("IPin::BeginFlush");
  // Set without the filter lock; the flag is atomic, so a Receive on the streaming thread sees it
  // at its next check.
  flushing_ = true;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush() {
  TRACE_PIN_CALL("IPin::EndFlush");
  flushing_ = false;
  return S_OK;
}

HRESULT CBaseInputPin::BreakConnect() {
  // Decommit comes before Release because the output pin may still hold the same allocator; its
  // waiting GetBuffer calls then return. Nulling the pointer makes a second call do nothing.
  if (allocator_ != nullptr) {
    allocator_->Decommit();
    allocator_->Release();
    allocator_ = nullptr;
  }
  return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
  // Cleared so that a flush cut short by Stop does not make the pin refuse samples after the next
  // start.
  flushing_ = false;
  if (allocator_ == nullptr) return VFW_E_NO_ALLOCATOR;
  return allocator_->Decommit();
}

// ---------------------------------------------------------------------------
// CBaseOutputPin

CBaseOutputPin::CBaseOutputPin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock,
                               HRESULT* phr, LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, phr, pinName, PINDIR_OUTPUT) {}

CBaseOutputPin::~CBaseOutputPin() {
  // Virtual calls in a destructor do not reach derived classes, and the qualified name makes that
  // explicit. The base destructor then releases the peer.
  CBaseOutputPin::BreakConnect();
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  void* input = nullptr;
  // The direction is checked first, then the peer must offer IMemInputPin. The reference gained
  // here is kept for Deliver until BreakConnect.
  hr = pin->QueryInterface(IID_IMemInputPin, &input);
  if (FAILED(hr)) return VFW_E_NO_TRANSPORT;
  if (inputPin_ != nullptr) inputPin_->Release();
  inputPin_ = static_cast<IMemInputPin*>(input);
  return S_OK;
}

// Runs after the peer has accepted, with inputPin_ already set by CheckConnect. A failure here
// makes Connect disconnect both sides.
HRESULT CBaseOutputPin::CompleteConnect(IPin* /*receivePin*/) {
  return DecideAllocator(inputPin_, &allocator_);
}

// `chosen` carries one reference through the method, whether it came from the input pin or from
// Create. It is released on failure and handed to `*allocator` on success, which must hold null or
// an owned reference on entry.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
  if (pin == nullptr || allocator == nullptr) return E_POINTER;
  ALLOCATOR_PROPERTIES request{};
  pin->GetAllocatorRequirements(&request);  // a pin without requirements leaves it empty
  IMemAllocator* chosen = nullptr;
  // A pin without an allocator of its own (VFW_E_NO_ALLOCATOR) gets ours.
  HRESULT hr = pin->GetAllocator(&chosen);
  if (FAILED(hr) || chosen == nullptr) {
    chosen = CMemAllocator::Create();
    if (chosen == nullptr) return E_OUTOFMEMORY;
  }
  // Buffers are sized before the input pin is told, so it is notified of an allocator that is
  // already configured.
  hr = DecideBufferSize(chosen, &request);
  if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(chosen, FALSE);
  if (FAILED(hr)) {
    chosen->Release();
    return hr;
  }
  if (*allocator != nullptr) (*allocator)->Release();
  *allocator = chosen;
  return S_OK;
}

// Leaves both pointers null, so Deliver and GetDeliveryBuffer fail with their own codes afterwards
// and repeated calls are harmless.
HRESULT CBaseOutputPin::BreakConnect() {
  if (allocator_ != nullptr) {
    allocator_->Decommit();
    allocator_->Release();
    allocator_ = nullptr;
  }
  if (inputPin_ != nullptr) {
    inputPin_->Release();
    inputPin_ = nullptr;
  }
  return S_OK;
}

// The output pin commits the allocator shared with the input pin, whose own Active does nothing.
// Until then GetBuffer has no buffers to give.
HRESULT CBaseOutputPin::Active() {
  if (allocator_ == nullptr) return VFW_E_NO_ALLOCATOR;
  return allocator_->Commit();
}

// Decommitting also wakes a streaming thread that waits in GetBuffer, so it can notice the stop.
HRESULT CBaseOutputPin::Inactive() {
  if (allocator_ == nullptr) return VFW_E_NO_ALLOCATOR;
  return allocator_->Decommit();
}

// May block until a buffer is free. The caller owns the returned sample and must release it.
HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start,
                                          REFERENCE_TIME* end, DWORD flags) {
  if (allocator_ == nullptr) return VFW_E_NO_ALLOCATOR;
  return allocator_->GetBuffer(sample, start, end, flags);
}

// Runs the peer's Receive on the calling thread and passes its result back. S_FALSE from a
// flushing peer is therefore a reason to stop sending, though it is a success code.
HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
  if (inputPin_ == nullptr) return VFW_E_NOT_CONNECTED;
  return inputPin_->Receive(sample);
}

// Stream events go through the peer's IPin, samples through its IMemInputPin. The peer is used
// here without an extra reference; Disconnect refuses while the filter is active, so it stays
// recorded during streaming.
HRESULT CBaseOutputPin::DeliverEndOfStream() {
  IPin* connected = GetConnected();
  return connected != nullptr ? connected->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
  IPin* connected = GetConnected();
  return connected != nullptr ? connected->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
  IPin* connected = GetConnected();
  return connected != nullptr ? connected->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  IPin* connected = GetConnected();
  return connected != nullptr ? connected->NewSegment(start, stop, rate) : VFW_E_NOT_CONNECTED;
}

// Stream events travel downstream, so one that arrives at an output pin is refused instead of
// getting the base's silent S_OK.
STDMETHODIMP CBaseOutputPin::EndOfStream() {
  return E_UNEXPECTED;
}
STDMETHODIMP CBaseOutputPin::BeginFlush() {
  return E_UNEXPECTED;
}
STDMETHODIMP CBaseOutputPin::EndFlush() {
  return E_UNEXPECTED;
}
