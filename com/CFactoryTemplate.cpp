// SPDX-License-Identifier: MIT
#include "com/CFactoryTemplate.h"

#include <new>

namespace {

// Server locks of this module (see CUnknown's object count for the why).
std::atomic<long>& LockCount() {
  static std::atomic<long> count{0};
  return count;
}

}  // namespace

// A live factory keeps its module loaded, as a server lock does.
CClassFactory::CClassFactory(const CFactoryTemplate* entry) : entry_(entry) {
  ++LockCount();
}

CClassFactory::~CClassFactory() {
  --LockCount();
}

long CClassFactory::ServerLocks() {
  return LockCount().load();
}

STDMETHODIMP CClassFactory::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return NOERROR;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CClassFactory::AddRef() {
  return static_cast<ULONG>(++references_);
}

STDMETHODIMP_(ULONG) CClassFactory::Release() {
  const long remaining = --references_;
  if (remaining == 0) {
    delete this;
    return 0;
  }
  return static_cast<ULONG>(remaining);
}

STDMETHODIMP CClassFactory::CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (outer != nullptr && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;

  HRESULT hr = NOERROR;
  CUnknown* object = entry_->CreateInstance(outer, &hr);
  if (object == nullptr) return FAILED(hr) ? hr : E_OUTOFMEMORY;
  if (FAILED(hr)) {
    delete object;
    return hr;
  }
  // Hold the object across the query so that a failed query destroys it.
  object->NonDelegatingAddRef();
  hr = object->NonDelegatingQueryInterface(riid, ppv);
  object->NonDelegatingRelease();
  return hr;
}

STDMETHODIMP CClassFactory::LockServer(BOOL lock) {
  if (lock != FALSE) {
    ++LockCount();
  } else {
    --LockCount();
  }
  return NOERROR;
}
