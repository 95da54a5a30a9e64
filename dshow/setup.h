// SPDX-License-Identifier: MIT
// The self-registration records a filter module gives the registration
// machinery: its filters, their merit and their pins.
#pragma once

#include "com/guid.h"
#include "com/types.h"

#ifdef _WIN32

#include <strmif.h>
#include <uuids.h>

// The filter mapper's own records serve as the setup records.
using AMOVIESETUP_MEDIATYPE = REGPINTYPES;
using AMOVIESETUP_PIN = REGFILTERPINS;

#else

// {083863F1-70DE-11D0-BD40-00A0C911CE86}: the category of ordinary filters.
DEFINE_GUID(CLSID_LegacyAmFilterCategory, 0x083863F1, 0x70DE, 0x11D0, 0xBD, 0x40, 0x00, 0xA0, 0xC9,
            0x11, 0xCE, 0x86);

// How eagerly graph building picks a filter; below MERIT_UNLIKELY it never does.
inline constexpr DWORD MERIT_PREFERRED = 0x00800000;
inline constexpr DWORD MERIT_NORMAL = 0x00600000;
inline constexpr DWORD MERIT_UNLIKELY = 0x00400000;
inline constexpr DWORD MERIT_DO_NOT_USE = 0x00200000;

struct AMOVIESETUP_MEDIATYPE {
  const CLSID* clsMajorType;
  const CLSID* clsMinorType;
};
using REGPINTYPES = AMOVIESETUP_MEDIATYPE;

// The strings are non-const in the published layout, as here.
struct AMOVIESETUP_PIN {
  LPWSTR strName;
  BOOL bRendered;
  BOOL bOutput;
  BOOL bZero;
  BOOL bMany;
  const CLSID* clsConnectsToFilter;
  LPWSTR strConnectsToPin;
  UINT nMediaTypes;
  const AMOVIESETUP_MEDIATYPE* lpMediaType;
};
using REGFILTERPINS = AMOVIESETUP_PIN;

#endif  // _WIN32

struct AMOVIESETUP_FILTER {
  const CLSID* clsID;
  LPCWSTR strName;
  DWORD dwMerit;
  UINT nPins;
  const AMOVIESETUP_PIN* lpPin;
};
