// SPDX-License-Identifier: MIT
#include "filter/module_setup.h"

#include "filter/CCutAnalyzerFilter.h"

namespace {

// Wildcards: only CheckInputType decides which formats connect.
const AMOVIESETUP_MEDIATYPE sudPinTypes = {&GUID_NULL, &GUID_NULL};

// The setup records take non-const strings.
const AMOVIESETUP_PIN sudPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, const_cast<LPWSTR>(L""),
     1, &sudPinTypes},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, const_cast<LPWSTR>(L""),
     1, &sudPinTypes},
};

}  // namespace

// Graph building never inserts the filter; hosts create it by class ID.
const AMOVIESETUP_FILTER sudCutAnalyzerFilter = {&CLSID_CutAnalyzerFilter, L"Tessaly (Morvane)",
                                                 MERIT_DO_NOT_USE, 2, sudPins};

CFactoryTemplate g_Templates[] = {
    {L"Tessaly (Morvane)", &CLSID_CutAnalyzerFilter, CCutAnalyzerFilter::CreateInstance, nullptr,
     &sudCutAnalyzerFilter},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
