// SPDX-License-Identifier: MIT
// Self-registration that meets a failing step: the module's
// DllRegisterServer and DllUnregisterServer called while a filter mapper
// that fails on purpose stands in for the system's, in this process only.
#pragma once

#include <windows.h>

#include <string>

namespace tessaly::windows_host {

// Whether HKEY_CLASSES_ROOT\CLSID\{filter} exists.
bool ServerKeyExists();
// The default value of that key's InprocServer32 and its ThreadingModel
// (empty when missing).
std::wstring InprocServerPath();
std::wstring ThreadingModel();

// Prints one line per check; the number of failed checks.
int CheckRegistrationFaults(const std::wstring& module, bool (*listedInCategory)());

}  // namespace tessaly::windows_host
