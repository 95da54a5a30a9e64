// SPDX-License-Identifier: MIT
// The application example of the Windows filter's guide, compiled into
// tessaly-graph-host and run by the Wine tests.
#pragma once

#include <dshow.h>
#include <windows.h>

HRESULT PrintCommercialBreaks(IGraphBuilder* graph, IPin* audioOutput, IPin* rendererInput);
