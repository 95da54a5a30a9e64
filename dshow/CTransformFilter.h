// SPDX-License-Identifier: MIT
// A filter with one input and one output pin that transforms each sample on
// its way through. Samples arrive on the upstream filter's streaming thread
// in the input pin's Receive, under the receive lock; Stop runs on the
// application's thread under the filter lock and then the receive lock, so
// StopStreaming never overlaps a Receive or an EndOfStream. The output pin
// passes seeking upstream. Only the in-place path (CTransInPlaceFilter) is
// provided; a transform into new buffers would add its own Receive and
// buffer sizing.
#pragma once

#include <memory>

#include "dshow/CBaseFilter.h"
#include "dshow/CBasePin.h"
#include "dshow/CSeekingPassThru.h"

class CTransformFilter;

class CTransformInputPin : public CBaseInputPin {
 public:
  CTransformInputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name);

  // The filter's CheckInputType decides.
  HRESULT CheckMediaType(const CMediaType* mediaType) override;
  // Under the receive lock: the streaming checks, then the filter's Receive.
  STDMETHODIMP Receive(IMediaSample* sample) override;
  // Under the receive lock: the streaming checks, then the filter's EndOfStream.
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 protected:
  CTransformFilter* transformFilter_;
};

class CTransformOutputPin : public CBaseOutputPin {
 public:
  CTransformOutputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name);

  DECLARE_IUNKNOWN
  // Adds IMediaSeeking, passed through to the pin upstream of the input.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // The output connects only once the input is connected.
  HRESULT CheckConnect(IPin* pin) override;
  // The filter's CheckTransform against the input's type decides.
  HRESULT CheckMediaType(const CMediaType* mediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

 protected:
  CTransformFilter* transformFilter_;

 private:
  CSeekingPassThru seeking_;
};

class CTransformFilter : public CBaseFilter {
 public:
  CTransformFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid);
  ~CTransformFilter() override;

  int GetPinCount() override { return 2; }
  // 0 is the input pin, 1 the output pin; both are made on first use.
  CBasePin* GetPin(int n) override;

  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;

  // Called for each sample that the input pin accepts.
  virtual HRESULT Receive(IMediaSample* sample);

  virtual HRESULT CheckInputType(const CMediaType* mtIn) PURE;
  virtual HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) PURE;
  // Around a stream: StartStreaming on the way from Stopped to Paused,
  // StopStreaming on the way back to Stopped.
  virtual HRESULT StartStreaming();
  virtual HRESULT StopStreaming();
  // Stream notifications from the input pin; the defaults pass them downstream.
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

 protected:
  friend class CTransformInputPin;
  friend class CTransformOutputPin;
  friend class CTransInPlaceInputPin;
  friend class CTransInPlaceOutputPin;

  // Makes input_ and output_; in-place filters make their own kind.
  virtual HRESULT CreatePins();

  CCritSec filterLock_;
  CCritSec receiveLock_;
  std::unique_ptr<CTransformInputPin> input_;
  std::unique_ptr<CTransformOutputPin> output_;
  bool endOfStreamDelivered_ = false;
};
