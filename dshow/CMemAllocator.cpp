// SPDX-License-Identifier: MIT
#include "dshow/CMemAllocator.h"

#include <algorithm>
#include <new>

CMediaSample::CMediaSample(CMemAllocator* allocator, LONG size)
    : allocator_(allocator), buffer_(static_cast<std::size_t>(size)) {}

CMediaSample::~CMediaSample() = default;

STDMETHODIMP CMediaSample::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IMediaSample) {
    *ppv = static_cast<IMediaSample*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMediaSample::AddRef() {
  return static_cast<ULONG>(++references_);
}

STDMETHODIMP_(ULONG) CMediaSample::Release() {
  const long remaining = --references_;
  if (remaining == 0) allocator_->ReleaseBuffer(this);
  return static_cast<ULONG>(remaining);
}

void CMediaSample::Recycle() {
  actualLength_ = 0;
  timeValid_ = endValid_ = mediaTimeValid_ = false;
  syncPoint_ = preroll_ = discontinuity_ = false;
  mediaType_.reset();
}

STDMETHODIMP CMediaSample::GetPointer(BYTE** buffer) {
  if (buffer == nullptr) return E_POINTER;
  *buffer = buffer_.data();
  return S_OK;
}

STDMETHODIMP_(LONG) CMediaSample::GetSize() {
  return static_cast<LONG>(buffer_.size());
}

STDMETHODIMP CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
  if (start == nullptr || end == nullptr) return E_POINTER;
  if (!timeValid_) return VFW_E_SAMPLE_TIME_NOT_SET;
  *start = start_;
  *end = endValid_ ? end_ : start_ + 1;
  return endValid_ ? S_OK : VFW_E_SAMPLE_TIME_NOT_SET;
}

STDMETHODIMP CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
  timeValid_ = start != nullptr;
  endValid_ = start != nullptr && end != nullptr;
  if (start != nullptr) start_ = *start;
  if (end != nullptr) end_ = *end;
  return S_OK;
}

STDMETHODIMP CMediaSample::IsSyncPoint() {
  return syncPoint_ ? S_OK : S_FALSE;
}

STDMETHODIMP CMediaSample::SetSyncPoint(BOOL isSyncPoint) {
  syncPoint_ = isSyncPoint != FALSE;
  return S_OK;
}

STDMETHODIMP CMediaSample::IsPreroll() {
  return preroll_ ? S_OK : S_FALSE;
}

STDMETHODIMP CMediaSample::SetPreroll(BOOL isPreroll) {
  preroll_ = isPreroll != FALSE;
  return S_OK;
}

STDMETHODIMP_(LONG) CMediaSample::GetActualDataLength() {
  return actualLength_;
}

STDMETHODIMP CMediaSample::SetActualDataLength(LONG length) {
  if (length < 0 || static_cast<std::size_t>(length) > buffer_.size()) {
    return VFW_E_BUFFER_OVERFLOW;
  }
  actualLength_ = length;
  return S_OK;
}

STDMETHODIMP CMediaSample::GetMediaType(AM_MEDIA_TYPE** mediaType) {
  if (mediaType == nullptr) return E_POINTER;
  *mediaType = nullptr;
  if (!mediaType_) return S_FALSE;
  auto* copy = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = CopyMediaType(copy, mediaType_.get());
  if (FAILED(hr)) {
    CoTaskMemFree(copy);
    return hr;
  }
  *mediaType = copy;
  return S_OK;
}

STDMETHODIMP CMediaSample::SetMediaType(AM_MEDIA_TYPE* mediaType) {
  if (mediaType == nullptr) {
    mediaType_.reset();
    return S_OK;
  }
  auto copy = std::unique_ptr<CMediaType>(new (std::nothrow) CMediaType(*mediaType));
  if (!copy) return E_OUTOFMEMORY;
  mediaType_ = std::move(copy);
  return S_OK;
}

STDMETHODIMP CMediaSample::IsDiscontinuity() {
  return discontinuity_ ? S_OK : S_FALSE;
}

STDMETHODIMP CMediaSample::SetDiscontinuity(BOOL isDiscontinuity) {
  discontinuity_ = isDiscontinuity != FALSE;
  return S_OK;
}

STDMETHODIMP CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* end) {
  if (start == nullptr || end == nullptr) return E_POINTER;
  if (!mediaTimeValid_) return VFW_E_SAMPLE_TIME_NOT_SET;
  *start = mediaStart_;
  *end = mediaEnd_;
  return S_OK;
}

STDMETHODIMP CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* end) {
  mediaTimeValid_ = start != nullptr && end != nullptr;
  if (mediaTimeValid_) {
    mediaStart_ = *start;
    mediaEnd_ = *end;
  }
  return S_OK;
}

CMemAllocator::CMemAllocator(LPCTSTR name, LPUNKNOWN outer, HRESULT* phr)
    : CUnknown(name, outer, phr) {}

CMemAllocator::~CMemAllocator() = default;

IMemAllocator* CMemAllocator::Create() {
  HRESULT hr = S_OK;
  auto* allocator = new (std::nothrow) CMemAllocator(NAME("Memory allocator"), nullptr, &hr);
  if (allocator == nullptr) return nullptr;
  allocator->NonDelegatingAddRef();
  return allocator;
}

STDMETHODIMP CMemAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IMemAllocator) return GetInterface(static_cast<IMemAllocator*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request,
                                          ALLOCATOR_PROPERTIES* actual) {
  if (request == nullptr || actual == nullptr) return E_POINTER;
  std::lock_guard lock(mutex_);
  if (committed_) return VFW_E_ALREADY_COMMITTED;
  if (outstanding_ != 0) return VFW_E_BUFFERS_OUTSTANDING;
  if (request->cBuffers <= 0 || request->cbBuffer <= 0 || request->cbPrefix < 0) {
    return E_INVALIDARG;
  }
  properties_ = *request;
  properties_.cbAlign = properties_.cbAlign <= 0 ? 1 : properties_.cbAlign;
  propertiesSet_ = true;
  *actual = properties_;
  return S_OK;
}

STDMETHODIMP CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* properties) {
  if (properties == nullptr) return E_POINTER;
  std::lock_guard lock(mutex_);
  *properties = properties_;
  return S_OK;
}

STDMETHODIMP CMemAllocator::Commit() {
  std::lock_guard lock(mutex_);
  if (!propertiesSet_) return VFW_E_SIZENOTSET;
  if (committed_) return S_OK;
  const bool sizeChanged =
      samples_.size() != static_cast<std::size_t>(properties_.cBuffers) ||
      (!samples_.empty() && samples_.front()->GetSize() != properties_.cbBuffer);
  if (sizeChanged && outstanding_ == 0) {
    free_.clear();
    samples_.clear();
    for (LONG i = 0; i < properties_.cBuffers; ++i) {
      auto sample = std::unique_ptr<CMediaSample>(new (std::nothrow)
                                                      CMediaSample(this, properties_.cbBuffer));
      if (!sample) return E_OUTOFMEMORY;
      free_.push_back(sample.get());
      samples_.push_back(std::move(sample));
    }
  }
  committed_ = true;
  return S_OK;
}

STDMETHODIMP CMemAllocator::Decommit() {
  {
    std::lock_guard lock(mutex_);
    committed_ = false;
  }
  bufferFreed_.notify_all();
  return S_OK;
}

STDMETHODIMP CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME* /*start*/,
                                      REFERENCE_TIME* /*end*/, DWORD /*flags*/) {
  if (sample == nullptr) return E_POINTER;
  *sample = nullptr;
  CMediaSample* lent = nullptr;
  {
    std::unique_lock lock(mutex_);
    bufferFreed_.wait(lock, [this] { return !committed_ || !free_.empty(); });
    if (!committed_) return VFW_E_NOT_COMMITTED;
    lent = free_.back();
    free_.pop_back();
    ++outstanding_;
  }
  // An outstanding sample keeps its allocator alive.
  NonDelegatingAddRef();
  lent->Recycle();
  lent->AddRef();
  *sample = lent;
  return S_OK;
}

STDMETHODIMP CMemAllocator::ReleaseBuffer(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  {
    std::lock_guard lock(mutex_);
    const auto ours = std::find_if(samples_.begin(), samples_.end(),
                                   [sample](const auto& own) { return own.get() == sample; });
    if (ours == samples_.end()) return E_INVALIDARG;
    free_.push_back(ours->get());
    --outstanding_;
  }
  bufferFreed_.notify_one();
  NonDelegatingRelease();
  return S_OK;
}
