// The media framework's base classes: the platform's own on Windows, the
// host layer of this project elsewhere. The filter uses only names both have.
#pragma once

#ifdef _WIN32
#include <streams.h>
#else
#include "dshow/streams.h"
#endif
