// SPDX-License-Identifier: MIT
// The media framework's base classes, this project's own on both platforms:
// on Windows they implement the platform's interface declarations, elsewhere
// the host layer's. The filter uses only names both have.
#pragma once

#include "dshow/streams.h"
