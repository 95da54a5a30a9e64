# SPDX-License-Identifier: MIT
# Cross compilation for 32-bit Windows (x86) with Debian's mingw-w64
# toolchain: the module 32-bit hosts load.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TESSALY_MINGW_TARGET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# Doubles in SSE2 registers, rounded to 64 bits at every step as on x86-64:
# the x87 unit keeps 80-bit intermediates and rounds them when it spills,
# so the analyzer's bits would depend on register allocation.
# Windows keeps a 32-bit caller's stack 4-byte aligned only, so functions
# that spill SSE values to the stack realign it themselves.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
