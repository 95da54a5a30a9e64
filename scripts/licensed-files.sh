# SPDX-License-Identifier: MIT
# Lists the tracked source files that carry an SPDX licence line, one per
# line: C and C++ (also the resource script and header templates), CMake,
# shell and Python, and scripts known by their #! line. Seed corpora of the
# fuzzers and the tests' data are not source. Sourced by the licence scripts.
list_licensed_files() {
  git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' '*.h.in' '*.rc.in' \
    'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' '*.cmake.in' '*.sh' '*.py' |
    grep -v '^fuzz/corpus/'
  # Scripts without an extension: those whose first line names sh, bash or
  # python.
  git ls-files | grep -v '^fuzz/corpus/' | grep -v '\.[[:alnum:]]*$' | while read -r file; do
    [[ -f $file ]] && head -n 1 "$file" | grep -qE '^#!.*(sh|bash|python3?)$' && echo "$file"
  done
}

# The licence line in the comment syntax of FILE.
licence_line_for() {
  case $1 in
    *.c | *.cc | *.cpp | *.h | *.hpp | *.h.in | *.rc.in) echo '// SPDX-License-Identifier: MIT' ;;
    *) echo '# SPDX-License-Identifier: MIT' ;;
  esac
}

# Whether LINE must stay first: a #! line, or a shellcheck directive that
# sets the shell of a sourced script.
must_stay_first() {
  [[ $1 == '#!'* || $1 == '# shellcheck shell='* ]]
}

# Whether FILE has its licence line first, or second after a line that must
# stay first.
has_licence_line() {
  local line
  line=$(licence_line_for "$1")
  local first second
  first=$(sed -n 1p "$1")
  second=$(sed -n 2p "$1")
  [[ $first == "$line" ]] || { must_stay_first "$first" && [[ $second == "$line" ]]; }
}
