// SPDX-License-Identifier: MIT
// The COM base types and status codes. On Windows they come from the
// platform headers; on POSIX they are declared here, with the names, widths
// and values of the published COM contract, so that code written against
// them compiles on both. The few a host application needs (HRESULT, GUID,
// IUnknown...) are declared in the public header tessaly/com_base.h; this
// adds the rest.
#pragma once

#include <cstdint>

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
// windows.h comes first: the other platform headers build on it.
#include <objbase.h>
#include <olectl.h>
#include <windows.h>

#include "tessaly/com_base.h"

// The base classes' object-name helper: names are for diagnostics only.
#ifndef NAME
#define NAME(text) text
#endif

#else

#include "tessaly/com_base.h"

// Windows integer types keep their Windows widths: LONG and ULONG are 32-bit
// even where `long` is 64-bit.
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using UINT = unsigned int;
using BOOLEAN = std::uint8_t;
using WCHAR = wchar_t;
using TCHAR = char;
using LPCWSTR = const WCHAR*;
using LPWSTR = WCHAR*;
using LPCTSTR = const TCHAR*;
using LPVOID = void*;
// A loaded module, named by any address inside it (on Windows its base address).
using HINSTANCE = const void*;
using HMODULE = HINSTANCE;
// Stream time in 100-nanosecond units.
using REFERENCE_TIME = LONGLONG;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Calling-convention and declaration helpers of the COM headers. Calling
// conventions are a Windows x86 matter and vanish here.
#define WINAPI
#define CALLBACK
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT STDAPICALLTYPE
#define PURE = 0
#define TEXT(text) text
#define NAME(text) text

// Status codes.
inline constexpr HRESULT NOERROR = 0;
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

// Module entry-point notifications.
inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;

// Class contexts of CoCreateInstance; only in-process servers exist here.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

#endif  // _WIN32
