# Run as a test: the C++ block of README.md that follows the line naming
# tests/windows_host/readme_example.cpp must be that file, line for line.
# Expects README and EXAMPLE.
file(READ ${README} readme)
file(READ ${EXAMPLE} example)
set(marker "<!-- tests/windows_host/readme_example.cpp -->\n```cpp\n")
string(FIND "${readme}" "${marker}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no block marked for readme_example.cpp")
endif()
string(LENGTH "${marker}" skip)
math(EXPR start "${start} + ${skip}")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "```\n" end)
string(SUBSTRING "${rest}" 0 ${end} shown)
if(NOT shown STREQUAL example)
  message(FATAL_ERROR "README.md shows another version of tests/windows_host/readme_example.cpp")
endif()
