// The application example of the README, compiled into tessaly-graph-host
// and run by the Wine tests.
#pragma once

#include <dshow.h>
#include <windows.h>

HRESULT PrintCommercialBreaks(IGraphBuilder* graph, IPin* audioOutput, IPin* rendererInput);
