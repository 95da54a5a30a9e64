// SPDX-License-Identifier: MIT
// The non-delegating unknown: the reference-counted base of every object,
// which can also live inside an outer object (aggregation). An aggregated
// object's interfaces forward QueryInterface, AddRef and Release to the outer
// unknown, so the whole aggregate has one identity and one reference count;
// only the outer object holds the inner's non-delegating unknown.
#pragma once

#include <atomic>

#include "com/unknown.h"

struct INonDelegatingUnknown {
  STDMETHOD(NonDelegatingQueryInterface)(REFIID riid, void** ppv) PURE;
  STDMETHOD_(ULONG, NonDelegatingAddRef)() PURE;
  STDMETHOD_(ULONG, NonDelegatingRelease)() PURE;

 protected:
  ~INonDelegatingUnknown() = default;
};
using PNDUNKNOWN = INonDelegatingUnknown*;

class CUnknown : public INonDelegatingUnknown {
 public:
  // `outer` is the controlling unknown when the object is aggregated, null
  // otherwise. The name is for diagnostics only.
  CUnknown(LPCTSTR name, LPUNKNOWN outer);
  CUnknown(LPCTSTR name, LPUNKNOWN outer, HRESULT* phr);
  virtual ~CUnknown();
  CUnknown(const CUnknown&) = delete;
  CUnknown& operator=(const CUnknown&) = delete;

  // The unknown that QueryInterface, AddRef and Release of every interface of
  // this object go to: the outer unknown, or this object's own.
  LPUNKNOWN GetOwner() const { return owner_; }

  // Answers IID_IUnknown with the non-delegating unknown; derived classes
  // add their interfaces and end with this.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
  STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

  // Objects of this module still alive; DllCanUnloadNow needs the count.
  static long ObjectsActive();

 private:
  // The IUnknown face of the non-delegating unknown, handed to an outer
  // object at creation and used as the owner when nothing aggregates us.
  class NonDelegatingFace final : public IUnknown {
   public:
    explicit NonDelegatingFace(CUnknown& object) : object_(object) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
      return object_.NonDelegatingQueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return object_.NonDelegatingAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return object_.NonDelegatingRelease(); }

   private:
    CUnknown& object_;
  };

  NonDelegatingFace face_{*this};
  LPUNKNOWN owner_;
  std::atomic<long> references_{0};
};

// Hands out `unknown` as the interface asked for, with a reference added.
HRESULT GetInterface(LPUNKNOWN unknown, void** ppv);

// Implements an object's IUnknown methods by forwarding to its owner; put it
// in the class body of every object that implements interfaces.
#define DECLARE_IUNKNOWN                                          \
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { \
    return GetOwner()->QueryInterface(riid, ppv);                 \
  }                                                               \
  STDMETHODIMP_(ULONG) AddRef() override {                        \
    return GetOwner()->AddRef();                                  \
  }                                                               \
  STDMETHODIMP_(ULONG) Release() override {                       \
    return GetOwner()->Release();                                 \
  }
