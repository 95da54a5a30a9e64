// SPDX-License-Identifier: MIT
// The module's registration data: one creatable class, the filter, with its
// setup record (merit, pins) for the filter category.
#pragma once

#include "filter/base_classes.h"

extern const AMOVIESETUP_FILTER sudCutAnalyzerFilter;
