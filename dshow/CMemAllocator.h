// SPDX-License-Identifier: MIT
// Media samples and the allocator that lends them out: a fixed number of
// buffers of one size, allocated at Commit. GetBuffer waits for a free buffer
// and fails once the allocator is decommitted, which is how a stop reaches a
// streaming thread; a sample goes back to its allocator at its last Release.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "com/CUnknown.h"
#include "dshow/interfaces.h"

class CMemAllocator;

class CMediaSample final : public IMediaSample {
 public:
  CMediaSample(CMemAllocator* allocator, LONG size);
  CMediaSample(const CMediaSample&) = delete;
  CMediaSample& operator=(const CMediaSample&) = delete;
  ~CMediaSample();

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  // The last Release hands the sample back to its allocator.
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetPointer(BYTE** buffer) override;
  STDMETHODIMP_(LONG) GetSize() override;
  STDMETHODIMP GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
  STDMETHODIMP SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
  STDMETHODIMP IsSyncPoint() override;
  STDMETHODIMP SetSyncPoint(BOOL isSyncPoint) override;
  STDMETHODIMP IsPreroll() override;
  STDMETHODIMP SetPreroll(BOOL isPreroll) override;
  STDMETHODIMP_(LONG) GetActualDataLength() override;
  STDMETHODIMP SetActualDataLength(LONG length) override;
  STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** mediaType) override;
  STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* mediaType) override;
  STDMETHODIMP IsDiscontinuity() override;
  STDMETHODIMP SetDiscontinuity(BOOL isDiscontinuity) override;
  STDMETHODIMP GetMediaTime(LONGLONG* start, LONGLONG* end) override;
  STDMETHODIMP SetMediaTime(LONGLONG* start, LONGLONG* end) override;

 private:
  friend class CMemAllocator;
  // Clears the per-use properties before the sample is lent out again.
  void Recycle();

  CMemAllocator* allocator_;
  std::vector<BYTE> buffer_;
  std::atomic<long> references_{0};
  LONG actualLength_ = 0;
  REFERENCE_TIME start_ = 0;
  REFERENCE_TIME end_ = 0;
  bool timeValid_ = false;
  bool endValid_ = false;
  LONGLONG mediaStart_ = 0;
  LONGLONG mediaEnd_ = 0;
  bool mediaTimeValid_ = false;
  bool syncPoint_ = false;
  bool preroll_ = false;
  bool discontinuity_ = false;
  std::unique_ptr<CMediaType> mediaType_;
};

class CMemAllocator final : public CUnknown, public IMemAllocator {
 public:
  CMemAllocator(LPCTSTR name, LPUNKNOWN outer, HRESULT* phr);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
  STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* properties) override;
  STDMETHODIMP Commit() override;
  STDMETHODIMP Decommit() override;
  // Blocks until a buffer is free; VFW_E_NOT_COMMITTED once decommitted.
  STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                         DWORD flags) override;
  STDMETHODIMP ReleaseBuffer(IMediaSample* sample) override;

  // A new allocator with one reference, for a caller that holds it in a ComPtr.
  static IMemAllocator* Create();

 private:
  ~CMemAllocator() override;

  std::mutex mutex_;
  std::condition_variable bufferFreed_;
  ALLOCATOR_PROPERTIES properties_{};
  bool propertiesSet_ = false;
  bool committed_ = false;
  std::vector<std::unique_ptr<CMediaSample>> samples_;
  std::vector<CMediaSample*> free_;
  LONG outstanding_ = 0;
};
