// A transform that works on the sample it receives and delivers that very
// sample downstream: the input pin hands the downstream pin's allocator
// upstream, so one buffer travels through the filter without a copy. Both
// pins use the filter's CheckInputType; the output carries exactly the
// input's type.
#pragma once

#include "dshow/CTransformFilter.h"

class CTransInPlaceInputPin : public CTransformInputPin {
 public:
  CTransInPlaceInputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name);

  // The downstream allocator once the output is connected, else our own.
  STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
  // Passes the choice downstream as well when the output is connected.
  STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  // CheckInputType, and the downstream pin's consent when the output is connected.
  HRESULT CheckMediaType(const CMediaType* mediaType) override;
};

class CTransInPlaceOutputPin : public CTransformOutputPin {
 public:
  CTransInPlaceOutputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name);

  // With the input connected, only the input's type, and that through CheckInputType.
  HRESULT CheckMediaType(const CMediaType* mediaType) override;
  // Proposes the input's type.
  HRESULT GetMediaType(int position, CMediaType* mediaType) override;
  // Hands the input's allocator downstream.
  HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

  IMemInputPin* ConnectedIMemInputPin() const { return m_pInputPin; }
};

class CTransInPlaceFilter : public CTransformFilter {
 public:
  CTransInPlaceFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid, HRESULT* phr,
                      bool bModifiesData = true);

  // Every pair is acceptable: the output type is the input type.
  HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
  // Transform, then deliver the same sample unless Transform answered S_FALSE.
  HRESULT Receive(IMediaSample* sample) override;

  // S_OK delivers the sample, S_FALSE drops it, a failure stops the stream.
  virtual HRESULT Transform(IMediaSample* sample) PURE;

 protected:
  HRESULT CreatePins() override;

  bool m_bModifiesData;
};
