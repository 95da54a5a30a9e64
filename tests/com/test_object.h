// SPDX-License-Identifier: MIT
// A small aggregatable COM object and an outer object that aggregates it,
// for tests of the non-delegating unknown and of class factories.
#pragma once

#include <atomic>

#include "com/CUnknown.h"

// {3B1E6F0A-9C4D-4E2B-8A7F-5D6C1B2A3E4F}
DEFINE_GUID(IID_ITestValue, 0x3B1E6F0A, 0x9C4D, 0x4E2B, 0x8A, 0x7F, 0x5D, 0x6C, 0x1B, 0x2A, 0x3E,
            0x4F);

struct ITestValue : public IUnknown {
  virtual int STDMETHODCALLTYPE Value() = 0;

 protected:
  ~ITestValue() = default;
};

class CTestObject final : public CUnknown, public ITestValue {
 public:
  CTestObject(LPUNKNOWN outer, bool* destroyed)
      : CUnknown(NAME("test object"), outer), destroyed_(destroyed) {}
  ~CTestObject() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_ITestValue) return GetInterface(static_cast<ITestValue*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  int STDMETHODCALLTYPE Value() override { return 42; }

 private:
  bool* destroyed_;
};

// Aggregates an inner object: hands out the inner's interfaces as its own.
class OuterObject final : public IUnknown {
 public:
  OuterObject() = default;
  OuterObject(const OuterObject&) = delete;
  OuterObject& operator=(const OuterObject&) = delete;

  // Takes over a reference to the inner's non-delegating unknown.
  void SetInner(IUnknown* inner) { inner_ = inner; }
  IUnknown* Inner() const { return inner_; }
  ULONG References() const { return references_; }
  // Releases the inner object, as the outer's destructor would.
  void ReleaseInner() {
    if (inner_ != nullptr) inner_->Release();
    inner_ = nullptr;
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    if (inner_ == nullptr) return E_NOINTERFACE;
    return inner_->QueryInterface(riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override { return --references_; }  // lives on the test's stack

 private:
  std::atomic<ULONG> references_{1};
  IUnknown* inner_ = nullptr;
};
