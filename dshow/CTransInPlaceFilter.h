// SPDX-License-Identifier: MIT
// A transform that works on the sample it receives and delivers that very
// sample downstream. Both neighbours normally share one allocator: the input
// pin hands the downstream pin's allocator upstream, or the output pin hands
// the upstream one downstream, so one buffer travels through the filter
// without a copy. When the downstream pin will not take the upstream
// allocator (or the upstream buffers are read-only and the filter modifies
// data), the output pin keeps an allocator of its own and each sample is
// copied into one of its buffers before Transform. Both pins use the
// filter's CheckInputType; the output carries exactly the input's type.
#pragma once

#include "dshow/CTransformFilter.h"

class CTransInPlaceOutputPin;

class CTransInPlaceInputPin : public CTransformInputPin {
 public:
  CTransInPlaceInputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name);

  // The downstream allocator once the output is connected (when downstream
  // has one), else our own.
  STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
  // Records upstream's choice; with the output connected the output pin
  // settles again whether downstream shares it.
  STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  // Downstream's requirements once the output is connected.
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
  // Whether delivering downstream can block.
  STDMETHODIMP ReceiveCanBlock() override;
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
  // Offers the input's allocator downstream; when downstream refuses it,
  // takes downstream's (or a new one) for copies.
  HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override;
  // Sizes an allocator for copies: downstream's requirements, and buffers
  // at least as large and as many as the input's allocator has.
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  // Decides the allocator again after upstream changed its own.
  HRESULT RenegotiateAllocator();

  IMemInputPin* ConnectedIMemInputPin() const { return inputPin_; }
};

class CTransInPlaceFilter : public CTransformFilter {
 public:
  CTransInPlaceFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid, HRESULT* phr,
                      bool bModifiesData = true);

  // Every pair is acceptable: the output type is the input type.
  HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
  // Transform, then deliver the same sample (or, when the two sides use
  // different allocators, a copy of it) unless Transform answered S_FALSE.
  HRESULT Receive(IMediaSample* sample) override;

  // S_OK delivers the sample, S_FALSE drops it, a failure stops the stream.
  virtual HRESULT Transform(IMediaSample* sample) PURE;

  // True when samples must be copied: the output pin's allocator is not the
  // one the input pin receives from.
  bool UsingDifferentAllocators() const;

 protected:
  friend class CTransInPlaceInputPin;
  friend class CTransInPlaceOutputPin;

  HRESULT CreatePins() override;
  // A buffer of the output allocator holding `source`'s data and properties;
  // null with the failure in `hr`.
  IMediaSample* Copy(IMediaSample* source, HRESULT* hr);

  CTransInPlaceInputPin* InPlaceInput() const;
  CTransInPlaceOutputPin* InPlaceOutput() const;

  bool modifiesData_;
};
