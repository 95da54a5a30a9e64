# SPDX-License-Identifier: MIT
# Run as a test: configures and builds the filter module tessaly_filter.ax
# (with the analyzer) for 64-bit Windows with the mingw-w64 cross compiler,
# then checks what the module exports and imports. Expects SOURCE and
# BINARY; BUILD_TYPE (default Release) and TARGETS (default tessaly_filter)
# are optional.
if(NOT BUILD_TYPE)
  set(BUILD_TYPE Release)
endif()
if(NOT TARGETS)
  set(TARGETS tessaly_filter)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G Ninja
          --toolchain ${SOURCE}/cmake/mingw-w64-x86_64.cmake
          -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DTESSALY_WERROR=ON
          -DTESSALY_BUILD_TESTS=OFF -DTESSALY_BUILD_BENCHMARKS=OFF -DTESSALY_BUILD_TOOLS=ON
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the Windows build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target ${TARGETS}
                RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building ${TARGETS} for Windows failed")
endif()

set(module ${BINARY}/filter/tessaly_filter.ax)
find_program(OBJDUMP x86_64-w64-mingw32-objdump)
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${module} OUTPUT_VARIABLE headers RESULT_VARIABLE dumped)
  if(NOT dumped EQUAL 0)
    message(FATAL_ERROR "objdump cannot read ${module}")
  endif()
  foreach(entry DllGetClassObject DllCanUnloadNow DllRegisterServer DllUnregisterServer)
    if(NOT headers MATCHES "\\] ${entry}\n")
      message(FATAL_ERROR "${module} does not export ${entry}")
    endif()
  endforeach()
  # Only system DLLs: no C or C++ runtime of the compiler's own.
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
  foreach(import ${imports})
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^(kernel32|advapi32|ole32|oleaut32|msvcrt|user32)\\.dll$")
      message(FATAL_ERROR "${module} imports ${dll}, which is not a system DLL")
    endif()
  endforeach()
  message(STATUS "imports: ${imports}")
endif()

# The version resource names OLESelfRegister (a UTF-16 string in the resource).
file(READ ${module} contents HEX)
set(self_register "")
foreach(c O L E S e l f R e g i s t e r)
  string(HEX "${c}" code)
  string(APPEND self_register "${code}00")
endforeach()
string(TOLOWER "${self_register}" self_register)
string(FIND "${contents}" "${self_register}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "${module} has no OLESelfRegister entry in its version resource")
endif()
