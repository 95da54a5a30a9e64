# Run as a test: configures and builds the analyzer library for 64-bit
# Windows with the mingw-w64 cross compiler. Expects SOURCE and BINARY.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G Ninja
          --toolchain ${SOURCE}/cmake/mingw-w64-x86_64.cmake
          -DCMAKE_BUILD_TYPE=Release -DTESSALY_WERROR=ON
          -DTESSALY_BUILD_TESTS=OFF -DTESSALY_BUILD_BENCHMARKS=OFF -DTESSALY_BUILD_TOOLS=OFF
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the Windows build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target tessaly_analyzer
                RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the analyzer for Windows failed")
endif()
