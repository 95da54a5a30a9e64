// SPDX-License-Identifier: MIT
#include "tests/windows_host/registration_faults.h"

#include <dshow.h>

#include <cstdio>
#include <cstring>

#include "tessaly/cut_analyzer.h"

namespace tessaly::windows_host {
namespace {

const wchar_t kServerKey[] = L"CLSID\\{740CFB92-4C0D-41DE-B729-7C82CE68B631}";

std::wstring ReadString(const wchar_t* subkey, const wchar_t* name) {
  wchar_t value[1024] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CLASSES_ROOT, subkey, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  return value;
}

std::wstring ServerSubkey() {
  return std::wstring(kServerKey) + L"\\InprocServer32";
}

// Which step of the filter mapper fails, and how.
struct Fault {
  HRESULT create = S_OK;            // IClassFactory::CreateInstance
  HRESULT registerFilter = S_OK;    // IFilterMapper2::RegisterFilter
  HRESULT unregisterFilter = S_OK;  // IFilterMapper2::UnregisterFilter
};

// Class object and filter mapper in one, living on the caller's stack for
// as long as it is registered. It records nothing in the registry.
class FaultyFilterMapper final : public IClassFactory, public IFilterMapper2 {
 public:
  explicit FaultyFilterMapper(Fault fault) : fault_(fault) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    if (riid == IID_IFilterMapper2) {
      *ppv = static_cast<IFilterMapper2*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    if (FAILED(fault_.create)) return fault_.create;
    return QueryInterface(riid, ppv);
  }
  STDMETHODIMP LockServer(BOOL /*lock*/) override { return S_OK; }

  STDMETHODIMP CreateCategory(REFCLSID /*category*/, DWORD /*merit*/,
                              LPCWSTR /*description*/) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP UnregisterFilter(const CLSID* /*category*/, LPCOLESTR /*instance*/,
                                REFCLSID filter) override {
    if (filter == CLSID_CutAnalyzerFilter) ++unregisterCalls_;
    return fault_.unregisterFilter;
  }
  STDMETHODIMP RegisterFilter(REFCLSID filter, LPCWSTR name, IMoniker** /*moniker*/,
                              const CLSID* /*category*/, LPCOLESTR /*instance*/,
                              const REGFILTER2* /*data*/) override {
    // The server keys come first, so a failure here has something to undo.
    serverKeyAtRegisterFilter_ = ServerKeyExists();
    ++registerCalls_;
    const bool ours = filter == CLSID_CutAnalyzerFilter && name != nullptr &&
                      std::wcscmp(name, L"Tessaly (Morvane)") == 0;
    return ours ? fault_.registerFilter : E_INVALIDARG;
  }
  STDMETHODIMP EnumMatchingFilters(IEnumMoniker** found, DWORD, BOOL, DWORD, BOOL, DWORD,
                                   const GUID*, const REGPINMEDIUM*, const CLSID*, BOOL, BOOL,
                                   DWORD, const GUID*, const REGPINMEDIUM*, const CLSID*) override {
    if (found != nullptr) *found = nullptr;
    return E_NOTIMPL;
  }

  int RegisterCalls() const { return registerCalls_; }
  int UnregisterCalls() const { return unregisterCalls_; }
  bool ServerKeyAtRegisterFilter() const { return serverKeyAtRegisterFilter_; }

 private:
  Fault fault_;
  int registerCalls_ = 0;
  int unregisterCalls_ = 0;
  bool serverKeyAtRegisterFilter_ = false;
};

// An exported function by name; GetProcAddress hands out an untyped pointer.
using EntryPoint = HRESULT(STDAPICALLTYPE*)();
EntryPoint Export(HMODULE library, const char* name) {
  const FARPROC address = GetProcAddress(library, name);
  EntryPoint function = nullptr;
  static_assert(sizeof function == sizeof address);
  std::memcpy(&function, &address, sizeof function);
  return function;
}

int failed = 0;

void Check(bool held, const char* what, HRESULT hr = S_OK) {
  std::printf("%s %s", held ? "ok" : "FAIL", what);
  if (hr != S_OK) std::printf(" (0x%08lx)", static_cast<unsigned long>(hr));
  std::printf("\n");
  if (!held) ++failed;
}

// Calls `entry` while `mapper` serves CLSID_FilterMapper2 in this process.
HRESULT WithMapper(FaultyFilterMapper& mapper, EntryPoint entry) {
  DWORD cookie = 0;
  const HRESULT registered =
      CoRegisterClassObject(CLSID_FilterMapper2, static_cast<IClassFactory*>(&mapper),
                            CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  if (FAILED(registered)) return registered;
  const HRESULT hr = entry();
  CoRevokeClassObject(cookie);
  return hr;
}

}  // namespace

bool ServerKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

std::wstring InprocServerPath() {
  return ReadString(ServerSubkey().c_str(), nullptr);
}

std::wstring ThreadingModel() {
  return ReadString(ServerSubkey().c_str(), L"ThreadingModel");
}

int CheckRegistrationFaults(const std::wstring& module, bool (*listedInCategory)()) {
  failed = 0;
  HMODULE library = LoadLibraryW(module.c_str());
  Check(library != nullptr, "the module loads");
  if (library == nullptr) return failed;
  const EntryPoint registerServer = Export(library, "DllRegisterServer");
  const EntryPoint unregisterServer = Export(library, "DllUnregisterServer");
  Check(registerServer != nullptr && unregisterServer != nullptr, "the entry points are exported");
  if (registerServer == nullptr || unregisterServer == nullptr) {
    FreeLibrary(library);
    return failed;
  }

  HRESULT hr = unregisterServer();
  Check(hr == S_OK && !ServerKeyExists() && !listedInCategory(), "unregistered before the faults",
        hr);

  struct RegisterCase {
    const char* what;
    Fault fault;
    HRESULT expected;
    int registerCalls;
  };
  const RegisterCase registerCases[] = {
      {"the filter mapper cannot be created", {.create = E_OUTOFMEMORY}, E_OUTOFMEMORY, 0},
      {"the filter mapper refuses the filter",
       {.registerFilter = E_ACCESSDENIED},
       E_ACCESSDENIED,
       1},
  };
  for (const RegisterCase& c : registerCases) {
    FaultyFilterMapper mapper(c.fault);
    hr = WithMapper(mapper, registerServer);
    std::printf("# %s\n", c.what);
    Check(hr == c.expected, "DllRegisterServer returns the failure", hr);
    Check(mapper.RegisterCalls() == c.registerCalls, "the failing step was reached");
    if (c.registerCalls > 0) {
      Check(mapper.ServerKeyAtRegisterFilter(), "the server keys were written before it");
    }
    Check(!ServerKeyExists(), "no server key is left behind");
    Check(!listedInCategory(), "the filter category does not list the filter");
  }

  hr = registerServer();
  Check(hr == S_OK && ServerKeyExists() && listedInCategory(),
        "registered with the system's mapper", hr);
  {
    std::printf("# the filter mapper cannot remove the filter\n");
    FaultyFilterMapper mapper({.unregisterFilter = E_ACCESSDENIED});
    hr = WithMapper(mapper, unregisterServer);
    Check(hr == E_ACCESSDENIED, "DllUnregisterServer returns the failure", hr);
    Check(mapper.UnregisterCalls() == 1, "the failing step was reached");
    Check(!ServerKeyExists(), "the server keys are removed all the same");
  }

  // As the other steps expect it: registered.
  hr = registerServer();
  Check(hr == S_OK && ServerKeyExists() && listedInCategory(),
        "registered again with the system's mapper", hr);
  FreeLibrary(library);
  return failed;
}

}  // namespace tessaly::windows_host
