// SPDX-License-Identifier: MIT
// Task memory on POSIX, where no COM runtime provides it (Windows: ole32).
#include <cstdlib>

#include "com/unknown.h"

void* CoTaskMemAlloc(std::size_t bytes) {
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void CoTaskMemFree(void* memory) {
  std::free(memory);
}
