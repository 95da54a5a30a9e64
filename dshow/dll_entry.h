// SPDX-License-Identifier: MIT
// The in-process server side of a filter module. The module defines its
// table of classes and DllMain (handing over to DllEntryPoint) and its
// DllRegisterServer/DllUnregisterServer (calling AMovieDllRegisterServer2);
// this library supplies the rest of the entry points.
#pragma once

#include "com/CFactoryTemplate.h"
#include "com/types.h"

// The module's instance handle, recorded by DllEntryPoint at load; null in a
// program that links the filter code directly.
extern HINSTANCE g_hInst;

// Defined by the module: its classes. The library reads the table; nothing
// writes it after load.
extern CFactoryTemplate g_Templates[];
extern int g_cTemplates;

// Records the instance handle and runs the templates' init routines.
extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE instance, ULONG reason, LPVOID reserved);

// A class factory for a class of g_Templates; CLASS_E_CLASSNOTAVAILABLE for any other.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
// S_OK only when no objects and no server locks remain.
STDAPI DllCanUnloadNow();
// Writes (or, with FALSE, removes) every template's in-process server entry
// (threading model "Both") and the registration of its filter in the filter
// category, in the machine-wide settings store.
STDAPI AMovieDllRegisterServer2(BOOL bRegister);

// Defined by the module; the loader calls it (on POSIX a load hook of this
// library stands in for the loader).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
