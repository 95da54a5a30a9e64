# SPDX-License-Identifier: MIT
# Run as a test: the C++ block of the guide GUIDE that follows the line
# naming tests/windows_host/application_example.cpp must be EXAMPLE, line for
# line, but for the file's licence line, which the guide leaves out.
file(READ ${GUIDE} guide)
file(READ ${EXAMPLE} example)
string(REGEX REPLACE "^// SPDX-License-Identifier: [^\n]*\n" "" example "${example}")
set(marker "<!-- tests/windows_host/application_example.cpp -->\n```cpp\n")
string(FIND "${guide}" "${marker}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${GUIDE} has no block marked for application_example.cpp")
endif()
string(LENGTH "${marker}" skip)
math(EXPR start "${start} + ${skip}")
string(SUBSTRING "${guide}" ${start} -1 rest)
string(FIND "${rest}" "```\n" end)
string(SUBSTRING "${rest}" 0 ${end} shown)
if(NOT shown STREQUAL example)
  message(FATAL_ERROR "${GUIDE} shows another version of tests/windows_host/application_example.cpp")
endif()
