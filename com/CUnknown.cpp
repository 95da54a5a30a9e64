// SPDX-License-Identifier: MIT
#include "com/CUnknown.h"

namespace {

// The module's live object count, read by DllCanUnloadNow. This is state of
// the module by the COM contract; each module links its own copy.
std::atomic<long>& ObjectCount() {
  static std::atomic<long> count{0};
  return count;
}

}  // namespace

CUnknown::CUnknown(LPCTSTR /*name*/, LPUNKNOWN outer) : owner_(outer != nullptr ? outer : &face_) {
  ++ObjectCount();
}

CUnknown::CUnknown(LPCTSTR name, LPUNKNOWN outer, HRESULT* /*phr*/) : CUnknown(name, outer) {}

CUnknown::~CUnknown() {
  --ObjectCount();
}

long CUnknown::ObjectsActive() {
  return ObjectCount().load();
}

STDMETHODIMP CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown) return GetInterface(&face_, ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingAddRef() {
  return static_cast<ULONG>(++references_);
}

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingRelease() {
  const long remaining = --references_;
  if (remaining == 0) {
    // Guard against a Release from inside the destructor reaching zero again.
    references_ = 1;
    delete this;
    return 0;
  }
  return static_cast<ULONG>(remaining);
}

HRESULT GetInterface(LPUNKNOWN unknown, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = unknown;
  unknown->AddRef();
  return NOERROR;
}
