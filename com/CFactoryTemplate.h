// SPDX-License-Identifier: MIT
// A module's table of creatable classes and the class factory that serves
// one entry of it.
#pragma once

#include <atomic>

#include "com/CUnknown.h"

// Creates an object for the factory; stores a failure through `phr` and may
// return an object that the factory then discards.
using LPFNNewCOMObject = CUnknown*(CALLBACK*)(LPUNKNOWN outer, HRESULT* phr);
// Called at module load and unload with `loading` true and false.
using LPFNInitRoutine = void(CALLBACK*)(BOOL loading, const CLSID* clsid);

struct AMOVIESETUP_FILTER;

class CFactoryTemplate {
 public:
  const WCHAR* m_Name;
  const CLSID* m_ClsID;
  LPFNNewCOMObject m_lpfnNew;
  LPFNInitRoutine m_lpfnInit;
  const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;

  bool IsClassID(REFCLSID clsid) const { return *m_ClsID == clsid; }
  CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr) const { return m_lpfnNew(outer, phr); }
};

class CClassFactory final : public IClassFactory {
 public:
  explicit CClassFactory(const CFactoryTemplate* entry);
  CClassFactory(const CClassFactory&) = delete;
  CClassFactory& operator=(const CClassFactory&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // An aggregating caller must ask for IID_IUnknown (it receives the inner
  // object's non-delegating unknown); anything else is refused with
  // CLASS_E_NOAGGREGATION.
  STDMETHODIMP CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) override;
  STDMETHODIMP LockServer(BOOL lock) override;

  // Server locks held through LockServer plus live factories of this module.
  static long ServerLocks();

 private:
  ~CClassFactory();

  const CFactoryTemplate* entry_;
  std::atomic<long> references_{0};
};
