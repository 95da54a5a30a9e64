# SPDX-License-Identifier: MIT
# Compile options every target of the project shares.
add_library(tessaly_warnings INTERFACE)
target_compile_options(tessaly_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(TESSALY_WERROR)
  target_compile_options(tessaly_warnings INTERFACE -Werror)
endif()

# The analyzer's results are defined down to the last bit of every double:
# no fused multiply-add, no reassociation.
add_library(tessaly_exact_fp INTERFACE)
target_compile_options(tessaly_exact_fp INTERFACE -ffp-contract=off -fno-fast-math)

# Linker warnings too, where the linker is the cross linker: a module whose
# exports only link by guesswork (stdcall fixups) is not shipped.
if(TESSALY_WERROR AND WIN32)
  target_link_options(tessaly_warnings INTERFACE -Wl,--fatal-warnings)
endif()
