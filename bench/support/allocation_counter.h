// SPDX-License-Identifier: MIT
// Counts the heap allocations of the whole program: linking this in replaces
// the global operator new.
#pragma once

#include <cstdint>

namespace tessaly::bench {

std::uint64_t AllocationCount();

}  // namespace tessaly::bench
