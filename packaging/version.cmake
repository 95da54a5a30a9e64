# SPDX-License-Identifier: MIT
# One version number for everything: project(VERSION) is the only source.
# tessaly/version.h carries it to the tools, the Windows version resource
# and host applications (it is installed with the public headers).
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${PROJECT_BINARY_DIR}/include/tessaly/version.h @ONLY)
add_library(tessaly_version INTERFACE)
target_include_directories(tessaly_version INTERFACE ${PROJECT_BINARY_DIR}/include)
