# SPDX-License-Identifier: MIT
# Run as a script: makes the Windows setup program (NSIS) and the zip for
# registering by hand from the two cross builds of the filter module.
#
#   cmake -DX64=build/windows -DX86=build/windows-x86 -DOUTPUT=build/windows-packages
#         -P packaging/windows/windows_packages.cmake
#
# X64 and X86 are the build directories of the presets windows and
# windows-x86; X64_MODULE and X86_MODULE, optional, name other module files
# to package (the installer tests package a broken one). Writes
# OUTPUT/tessaly-VERSION-windows-setup.exe and OUTPUT/tessaly-VERSION-windows.zip
# (x64/ and x86/ with a module each, README.md and LICENSE).
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
foreach(variable X64 X86 OUTPUT)
  if(NOT ${variable})
    message(FATAL_ERROR "windows_packages.cmake needs -D${variable}=...")
  endif()
  get_filename_component(${variable} "${${variable}}" ABSOLUTE)
endforeach()
foreach(architecture X64 X86)
  if(NOT ${architecture}_MODULE)
    set(${architecture}_MODULE ${${architecture}}/filter/tessaly_filter.ax)
  endif()
  if(NOT EXISTS ${${architecture}_MODULE})
    message(FATAL_ERROR "no filter module ${${architecture}_MODULE}: build it first")
  endif()
endforeach()

# The version both builds were made with.
foreach(architecture X64 X86)
  set(header ${${architecture}}/include/tessaly/version.h)
  if(NOT EXISTS ${header})
    message(FATAL_ERROR "no ${header}: ${${architecture}} is not a configured build")
  endif()
  file(STRINGS ${header} line REGEX "^#define TESSALY_VERSION_STRING ")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" version_${architecture} "${line}")
endforeach()
if(NOT version_X64 STREQUAL version_X86)
  message(FATAL_ERROR "the builds have different versions: ${version_X64} and ${version_X86}")
endif()
set(version ${version_X64})

find_program(MAKENSIS makensis)
if(NOT MAKENSIS)
  message(FATAL_ERROR "makensis is missing (Debian: nsis)")
endif()
file(MAKE_DIRECTORY ${OUTPUT})
set(setup ${OUTPUT}/tessaly-${version}-windows-setup.exe)
# -WX: a warning of makensis (an unused define, a file it cannot find) fails.
execute_process(
  COMMAND ${MAKENSIS} -V2 -WX -NOCD
          -DVERSION=${version} -DOUTFILE=${setup}
          -DX64_MODULE=${X64_MODULE} -DX86_MODULE=${X86_MODULE}
          -DREADME=${source}/README.md -DLICENCE=${source}/LICENSE
          -DHEADERS=${source}/include/tessaly -DVERSION_HEADER=${X64}/include/tessaly/version.h
          ${CMAKE_CURRENT_LIST_DIR}/tessaly_setup.nsi
  RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "makensis failed")
endif()

set(staging ${OUTPUT}/zip)
file(REMOVE_RECURSE ${staging})
file(MAKE_DIRECTORY ${staging}/x64 ${staging}/x86)
file(COPY_FILE ${X64_MODULE} ${staging}/x64/tessaly_filter.ax)
file(COPY_FILE ${X86_MODULE} ${staging}/x86/tessaly_filter.ax)
file(COPY_FILE ${source}/README.md ${staging}/README.md)
file(COPY_FILE ${source}/LICENSE ${staging}/LICENSE)
set(zip ${OUTPUT}/tessaly-${version}-windows.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip x64 x86 README.md LICENSE
                WORKING_DIRECTORY ${staging} RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "making ${zip} failed")
endif()
file(REMOVE_RECURSE ${staging})
foreach(package ${setup} ${zip})
  file(SIZE ${package} size)
  message(STATUS "${package}: ${size} bytes")
endforeach()
