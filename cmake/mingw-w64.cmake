# SPDX-License-Identifier: MIT
# Cross compilation for Windows with Debian's mingw-w64 toolchain, for the
# target triplet TESSALY_MINGW_TARGET set by the toolchain file that
# includes this one (mingw-w64-x86_64.cmake, mingw-w64-i686.cmake). The
# posix thread model: the analyzer's threads use the C++ standard library.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_CXX_COMPILER ${TESSALY_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSALY_MINGW_TARGET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TESSALY_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
