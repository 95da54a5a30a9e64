// SPDX-License-Identifier: MIT
// Self-registration of a filter module on Windows: the COM server keys of
// every class under HKEY_CLASSES_ROOT\CLSID, and each filter's registration
// in the DirectShow filter category through the system's filter mapper.
#include <string>

#include "com/guid.h"
#include "com/text.h"
#include "dshow/dll_entry.h"
#include "dshow/interfaces.h"
#include "dshow/setup.h"

namespace {

// The module's own file, however long its path.
bool ModuleFileName(std::wstring& path) {
  path.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(g_hInst, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return false;
    if (length < path.size()) {
      path.resize(length);
      return true;
    }
    if (path.size() >= 32768) return false;
    path.assign(path.size() * 2, L'\0');
  }
}

std::wstring ClassKey(REFCLSID clsid) {
  return L"CLSID\\" + tessaly::com::WideFromUtf8(tessaly::com::GuidToString(clsid));
}

bool SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        bytes) == ERROR_SUCCESS;
}

// HKCR\CLSID\{clsid} = name, its InprocServer32 = module path with the
// threading model "Both". Rewriting an existing entry is harmless.
HRESULT RegisterServer(const CFactoryTemplate& entry, const std::wstring& module) {
  HKEY classKey = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, ClassKey(*entry.m_ClsID).c_str(), 0, nullptr, 0, KEY_WRITE,
                      nullptr, &classKey, nullptr) != ERROR_SUCCESS) {
    return SELFREG_E_CLASS;
  }
  HKEY serverKey = nullptr;
  bool written = SetString(classKey, nullptr, entry.m_Name != nullptr ? entry.m_Name : L"") &&
                 RegCreateKeyExW(classKey, L"InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr,
                                 &serverKey, nullptr) == ERROR_SUCCESS;
  written = written && SetString(serverKey, nullptr, module) &&
            SetString(serverKey, L"ThreadingModel", L"Both");
  if (serverKey != nullptr) RegCloseKey(serverKey);
  RegCloseKey(classKey);
  return written ? S_OK : SELFREG_E_CLASS;
}

// Removing an entry that is not there counts as done.
HRESULT UnregisterServer(const CFactoryTemplate& entry) {
  const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(*entry.m_ClsID).c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}

HRESULT RegisterFilter(IFilterMapper2& mapper, const AMOVIESETUP_FILTER& setup) {
  REGFILTER2 filter{};
  filter.dwVersion = 1;  // pins described by REGFILTERPINS records
  filter.dwMerit = setup.dwMerit;
  filter.cPins = setup.nPins;
  filter.rgPins = setup.lpPin;
  return mapper.RegisterFilter(*setup.clsID, setup.strName, nullptr, &CLSID_LegacyAmFilterCategory,
                               nullptr, &filter);
}

HRESULT UnregisterFilter(IFilterMapper2& mapper, REFCLSID clsid) {
  const HRESULT hr = mapper.UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, clsid);
  // A filter that was never registered is already gone.
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == VFW_E_NOT_FOUND) return S_OK;
  return hr;
}

// The filter mapper's entry first, then the server keys it points at; the
// first failure is the result, and the keys go even after one.
HRESULT RemoveRegistration(IFilterMapper2& mapper, const CFactoryTemplate& entry) {
  HRESULT result = S_OK;
  if (entry.m_pAMovieSetup_Filter != nullptr) result = UnregisterFilter(mapper, *entry.m_ClsID);
  const HRESULT hr = UnregisterServer(entry);
  return FAILED(result) ? result : hr;
}

// Undoes the registration of the first `count` classes, whatever part of it
// was done; a failure to undo changes nothing for the caller, who already
// has a failure to report.
void RemoveRegistrations(IFilterMapper2& mapper, int count) {
  for (int i = 0; i < count; ++i) RemoveRegistration(mapper, g_Templates[i]);
}

// COM for the length of one call, on a thread that may or may not have it.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  // Another apartment model already set up on this thread serves as well.
  bool Usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }
  HRESULT Result() const { return hr_; }

 private:
  HRESULT hr_;
};

}  // namespace

STDAPI AMovieDllRegisterServer2(BOOL bRegister) {
  std::wstring module;
  if (bRegister != FALSE && !ModuleFileName(module)) return HRESULT_FROM_WIN32(GetLastError());

  const ComScope com;
  if (!com.Usable()) return com.Result();
  IFilterMapper2* mapper = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFilterMapper2, reinterpret_cast<void**>(&mapper));
  if (FAILED(hr)) return hr;

  HRESULT result = S_OK;
  for (int i = 0; i < g_cTemplates; ++i) {
    const CFactoryTemplate& entry = g_Templates[i];
    if (bRegister != FALSE) {
      // The server first: the filter mapper's entry points at it.
      hr = RegisterServer(entry, module);
      if (SUCCEEDED(hr) && entry.m_pAMovieSetup_Filter != nullptr) {
        hr = RegisterFilter(*mapper, *entry.m_pAMovieSetup_Filter);
      }
      if (FAILED(hr)) {
        // No half registration: what this call wrote goes again, and the
        // failure is what the caller learns.
        result = hr;
        RemoveRegistrations(*mapper, i + 1);
        break;
      }
    } else {
      // Remove everything that can be removed, even after a failure.
      hr = RemoveRegistration(*mapper, entry);
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
  }
  mapper->Release();
  return result;
}
