// SPDX-License-Identifier: MIT
// A renderer of the tests' own whose input pin takes samples only from its
// own allocator, as some downstream filters insist: an in-place filter in
// front of it must copy every sample into that allocator's buffers. It
// records what arrives and signals the end of the stream itself.
#pragma once

#include <strmif.h>
#include <windows.h>

#include <vector>

#include "com/ComPtr.h"

namespace tessaly::windows_host {

struct RenderedStream {
  std::vector<BYTE> bytes;
  int samples = 0;
  // The upstream pin first offered an allocator that was not the pin's
  // own (and was refused), then settled on the pin's own.
  bool refusedForeignAllocator = false;
  bool tookOwnAllocator = false;
  // Samples that came from another allocator than the pin's own.
  int foreignSamples = 0;
};

class RecordingRenderer {
 public:
  virtual ~RecordingRenderer() = default;
  // False when the deadline passed first.
  virtual bool WaitForEndOfStream(DWORD timeoutMs) = 0;
  virtual RenderedStream Rendered() = 0;
};

// A new renderer, held by `filter`; the pointer returned lives as long.
RecordingRenderer* NewOwnAllocatorRenderer(com::ComPtr<IBaseFilter>& filter);

}  // namespace tessaly::windows_host
