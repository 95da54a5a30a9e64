# SPDX-License-Identifier: MIT
# Run as a test: configures and builds the filter module tessaly_filter.ax
# (with the analyzer) for 64-bit and for 32-bit Windows with the mingw-w64
# cross compilers, each in BINARY/x64 and BINARY/x86, then checks each
# module: its PE format, what it exports and imports, and its version
# resource. Expects SOURCE and BINARY; BUILD_TYPE (default Release),
# TARGETS (default tessaly_filter) and ARCHITECTURES (default "x64;x86") are
# optional.
if(NOT BUILD_TYPE)
  set(BUILD_TYPE Release)
endif()
if(NOT TARGETS)
  set(TARGETS tessaly_filter)
endif()
if(NOT ARCHITECTURES)
  set(ARCHITECTURES x64 x86)
endif()

# The hexadecimal form of `text` as UTF-16LE, as the version resource holds it.
function(utf16_hex text out)
  set(hex "")
  string(LENGTH "${text}" length)
  math(EXPR last "${length} - 1")
  foreach(i RANGE ${last})
    string(SUBSTRING "${text}" ${i} 1 c)
    string(HEX "${c}" code)
    string(APPEND hex "${code}00")
  endforeach()
  string(TOLOWER "${hex}" hex)
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# One architecture: its mingw-w64 triplet, the PE optional-header magic and
# objdump's name of its file format, and the words the version resource
# uses for it.
function(check_architecture architecture)
  if(architecture STREQUAL "x64")
    set(triplet x86_64-w64-mingw32)
    set(magic "020b\t\\(PE32\\+\\)")
    set(format pei-x86-64)
    set(described "x64 (64-bit)")
  elseif(architecture STREQUAL "x86")
    set(triplet i686-w64-mingw32)
    set(magic "010b\t\\(PE32\\)")
    set(format pei-i386)
    set(described "x86 (32-bit)")
  else()
    message(FATAL_ERROR "no Windows architecture \"${architecture}\" (x64 or x86)")
  endif()
  string(REGEX REPLACE "-w64-mingw32$" "" toolchain_name "${triplet}")
  set(binary ${BINARY}/${architecture})

  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${binary} -G Ninja
            --toolchain ${SOURCE}/cmake/mingw-w64-${toolchain_name}.cmake
            -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DTESSALY_WERROR=ON
            -DTESSALY_BUILD_TESTS=OFF -DTESSALY_BUILD_BENCHMARKS=OFF -DTESSALY_BUILD_TOOLS=ON
    RESULT_VARIABLE configured)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring the ${architecture} Windows build failed")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${binary} --target ${TARGETS}
                  RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "building ${TARGETS} for ${architecture} Windows failed")
  endif()

  set(module ${binary}/filter/tessaly_filter.ax)
  find_program(objdump_${architecture} ${triplet}-objdump)
  set(objdump ${objdump_${architecture}})
  if(NOT objdump)
    message(FATAL_ERROR "${triplet}-objdump is missing (Debian: binutils-mingw-w64)")
  endif()
  execute_process(COMMAND ${objdump} -p ${module} OUTPUT_VARIABLE headers RESULT_VARIABLE dumped)
  if(NOT dumped EQUAL 0)
    message(FATAL_ERROR "objdump cannot read ${module}")
  endif()
  if(NOT headers MATCHES "file format ${format}\n" OR NOT headers MATCHES "\nMagic\t+${magic}\n")
    message(FATAL_ERROR "${module} is not a ${format} module")
  endif()
  # The plain names: a decorated one (DllGetClassObject@12) is not found by
  # the COM runtime.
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
  file(SIZE ${module} size)
  message(STATUS "${architecture}: ${module}, ${size} bytes, ${format}; imports: ${imports}")

  # The version resource names OLESelfRegister, and the architecture in the
  # file description.
  file(READ ${module} contents HEX)
  foreach(text "OLESelfRegister" "commercial-break filter, ${described}")
    utf16_hex("${text}" wanted)
    string(FIND "${contents}" "${wanted}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${module}'s version resource does not name \"${text}\"")
    endif()
  endforeach()
endfunction()

foreach(architecture ${ARCHITECTURES})
  check_architecture(${architecture})
endforeach()
