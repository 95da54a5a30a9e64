// SPDX-License-Identifier: MIT
// Pins: the connection points of a filter. A connection is made from an
// output pin: Connect proposes a media type, the input pin checks it in
// ReceiveConnection, and the output pin then settles the allocator with the
// input pin. Pins share their filter's reference count and lifetime.
#pragma once

#include <atomic>
#include <string>

#include "com/CUnknown.h"
#include "dshow/CCritSec.h"
#include "dshow/interfaces.h"

class CBaseFilter;

class CBasePin : public CUnknown, public IPin {
 public:
  CBasePin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName,
           PIN_DIRECTION direction);
  ~CBasePin() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
  STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

  // IPin
  STDMETHODIMP Connect(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) override;
  STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mediaType) override;
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP ConnectedTo(IPin** pin) override;
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* mediaType) override;
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
  STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
  STDMETHODIMP QueryId(LPWSTR* id) override;
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* mediaType) override;
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
  STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

  // S_OK accepts the type; anything else refuses it.
  virtual HRESULT CheckMediaType(const CMediaType* mediaType) PURE;
  // The type an output pin proposes when Connect is given none (position 0
  // is the preferred one), and what EnumMediaTypes lists; S_FALSE (or a
  // failure) when it has no type at that position.
  virtual HRESULT GetMediaType(int position, CMediaType* mediaType);
  virtual HRESULT SetMediaType(const CMediaType* mediaType);
  virtual HRESULT CheckConnect(IPin* pin);
  virtual HRESULT CompleteConnect(IPin* receivePin);
  virtual HRESULT BreakConnect();
  // Called by the filter on the way from Stopped to Paused, and back.
  virtual HRESULT Active();
  virtual HRESULT Inactive();

  bool IsConnected() const { return connected_ != nullptr; }
  IPin* GetConnected() const { return connected_; }
  bool IsStopped() const;
  const CMediaType& CurrentMediaType() const { return mediaType_; }
  const std::wstring& Name() const { return name_; }

 protected:
  CBaseFilter* filter_;
  CCritSec* lock_;
  CMediaType mediaType_;
  PIN_DIRECTION direction_;

 private:
  // Checks and records a connection to `pin` with `type`; both directions.
  HRESULT AcceptConnection(IPin* pin, const CMediaType& type);
  void DropConnection();

  std::wstring name_;
  // The peer is read under a lock of its own, never the filter lock:
  // ConnectedTo is called from the streaming thread (a downstream pin
  // passing IMediaSeeking upstream while it handles EndOfStream, say) at
  // moments when Stop holds the filter lock and waits for that thread.
  // Connections change under both locks.
  CCritSec connectionLock_;
  IPin* connected_ = nullptr;  // holds a reference
};

class CBaseInputPin : public CBasePin, public IMemInputPin {
 public:
  CBaseInputPin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                LPCWSTR pinName);
  ~CBaseInputPin() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IMemInputPin
  STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
  STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
  // Checks that the pin may receive now (see CheckStreaming); derived pins
  // call this first and then process the sample.
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
  STDMETHODIMP ReceiveCanBlock() override;

  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

  HRESULT BreakConnect() override;
  HRESULT Inactive() override;

  // S_OK while streaming; VFW_E_WRONG_STATE when stopped, S_FALSE while flushing.
  virtual HRESULT CheckStreaming();
  IMemAllocator* PeekAllocator() const { return allocator_; }
  bool IsReadOnly() const { return readOnly_ != FALSE; }
  bool IsFlushing() const { return flushing_; }

 protected:
  IMemAllocator* allocator_ = nullptr;  // holds a reference
  BOOL readOnly_ = FALSE;
  std::atomic<bool> flushing_{false};
};

class CBaseOutputPin : public CBasePin {
 public:
  CBaseOutputPin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                 LPCWSTR pinName);
  ~CBaseOutputPin() override;

  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  // Chooses the allocator with the connected input pin and tells it: the
  // input pin's own, or a new one of ours when it has none, sized by
  // DecideBufferSize from the input pin's requirements.
  virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) PURE;

  HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                            DWORD flags);
  HRESULT Deliver(IMediaSample* sample);
  HRESULT DeliverEndOfStream();
  HRESULT DeliverBeginFlush();
  HRESULT DeliverEndFlush();
  HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  // Output pins receive no stream calls.
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

  IMemAllocator* PeekAllocator() const { return allocator_; }

 protected:
  IMemAllocator* allocator_ = nullptr;  // holds a reference
  IMemInputPin* inputPin_ = nullptr;    // holds a reference
};
