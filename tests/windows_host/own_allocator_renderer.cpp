// SPDX-License-Identifier: MIT
#include "tests/windows_host/own_allocator_renderer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <set>

#include "dshow/streams.h"

namespace tessaly::windows_host {
namespace {

// {3E6B1C24-8F0D-4A57-9B3C-6D2E1F7A5C80}: known to no registry.
constexpr CLSID kOwnAllocatorRenderer = {
    0x3E6B1C24, 0x8F0D, 0x4A57, {0x9B, 0x3C, 0x6D, 0x2E, 0x1F, 0x7A, 0x5C, 0x80}};

// The pin's own allocator: buffers of an ordinary memory allocator, each
// sample it lends remembered, so that the pin can tell its own samples from
// any other allocator's.
class LendingAllocator final : public IMemAllocator {
 public:
  LendingAllocator() : inner_(com::ComPtr<IMemAllocator>::Adopt(CMemAllocator::Create())) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMemAllocator) {
      *ppv = static_cast<IMemAllocator*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
    return inner_ ? inner_->SetProperties(request, actual) : E_OUTOFMEMORY;
  }
  STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* properties) override {
    return inner_ ? inner_->GetProperties(properties) : E_OUTOFMEMORY;
  }
  STDMETHODIMP Commit() override { return inner_ ? inner_->Commit() : E_OUTOFMEMORY; }
  STDMETHODIMP Decommit() override { return inner_ ? inner_->Decommit() : E_OUTOFMEMORY; }
  STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                         DWORD flags) override {
    if (!inner_) return E_OUTOFMEMORY;
    const HRESULT hr = inner_->GetBuffer(sample, start, end, flags);
    if (SUCCEEDED(hr) && sample != nullptr && *sample != nullptr) {
      std::lock_guard lock(mutex_);
      lent_.insert(*sample);
    }
    return hr;
  }
  // Samples go back to the allocator that made them, the inner one.
  STDMETHODIMP ReleaseBuffer(IMediaSample* sample) override {
    return inner_ ? inner_->ReleaseBuffer(sample) : E_OUTOFMEMORY;
  }

  bool Lent(IMediaSample* sample) {
    std::lock_guard lock(mutex_);
    return lent_.count(sample) != 0;
  }

 private:
  ~LendingAllocator() = default;

  com::ComPtr<IMemAllocator> inner_;
  std::atomic<ULONG> references_{1};
  std::mutex mutex_;
  std::set<IMediaSample*> lent_;  // identities only; the samples are recycled
};

class OwnAllocatorPin final : public CBaseInputPin {
 public:
  OwnAllocatorPin(CBaseFilter* filter, CCritSec* lock, HRESULT* phr)
      : CBaseInputPin(NAME("own allocator pin"), filter, lock, phr, L"In"),
        own_(new (std::nothrow) LendingAllocator()) {}
  ~OwnAllocatorPin() override {
    if (own_ != nullptr) own_->Release();
  }

  HRESULT CheckMediaType(const CMediaType* type) override {
    return *type->Type() == MEDIATYPE_Audio && *type->Subtype() == MEDIASUBTYPE_PCM
               ? S_OK
               : VFW_E_TYPE_NOT_ACCEPTED;
  }
  STDMETHODIMP GetAllocator(IMemAllocator** allocator) override {
    if (allocator == nullptr) return E_POINTER;
    *allocator = own_;
    if (own_ == nullptr) return E_OUTOFMEMORY;
    own_->AddRef();
    return S_OK;
  }
  STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override {
    if (allocator == nullptr) return E_POINTER;
    {
      std::lock_guard lock(mutex_);
      if (allocator != own_) {
        stream_.refusedForeignAllocator = true;
        return E_FAIL;
      }
      stream_.tookOwnAllocator = true;
    }
    return CBaseInputPin::NotifyAllocator(allocator, readOnly);
  }
  STDMETHODIMP Receive(IMediaSample* sample) override {
    HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK) return hr;
    BYTE* data = nullptr;
    if (FAILED(hr = sample->GetPointer(&data))) return hr;
    const bool ours = own_->Lent(sample);
    std::lock_guard lock(mutex_);
    stream_.bytes.insert(stream_.bytes.end(), data, data + sample->GetActualDataLength());
    ++stream_.samples;
    if (!ours) ++stream_.foreignSamples;
    return S_OK;
  }
  STDMETHODIMP EndOfStream() override {
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
    return S_OK;
  }

  bool WaitForEndOfStream(DWORD timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return ended_; });
  }
  RenderedStream Rendered() {
    std::lock_guard lock(mutex_);
    return stream_;
  }

 private:
  LendingAllocator* own_;  // holds a reference
  std::mutex mutex_;
  std::condition_variable changed_;
  RenderedStream stream_;
  bool ended_ = false;
};

class OwnAllocatorRenderer final : public CBaseFilter, public RecordingRenderer {
 public:
  OwnAllocatorRenderer()
      : CBaseFilter(NAME("own allocator renderer"), nullptr, &lock_, kOwnAllocatorRenderer) {
    HRESULT hr = S_OK;
    pin_ = std::make_unique<OwnAllocatorPin>(this, &lock_, &hr);
  }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? pin_.get() : nullptr; }

  bool WaitForEndOfStream(DWORD timeoutMs) override { return pin_->WaitForEndOfStream(timeoutMs); }
  RenderedStream Rendered() override { return pin_->Rendered(); }

 private:
  CCritSec lock_;
  std::unique_ptr<OwnAllocatorPin> pin_;
};

}  // namespace

RecordingRenderer* NewOwnAllocatorRenderer(com::ComPtr<IBaseFilter>& filter) {
  auto* renderer = new (std::nothrow) OwnAllocatorRenderer();
  if (renderer == nullptr) return nullptr;
  filter = com::ComPtr<IBaseFilter>(renderer);
  return renderer;
}

}  // namespace tessaly::windows_host
