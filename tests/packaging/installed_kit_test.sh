#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix, moves the prefix elsewhere and
# checks that the moved installation works on its own: the installed
# tessaly-cut gives the build tree's JSON, every tool shows the project's
# version, the documentation and man pages are there, and a host application
# builds against the installed kit (find_package and pkg-config) and creates
# the filter from the installed module.
#
#   installed_kit_test.sh BUILD_DIR WORK_DIR VERSION CXX HELP_TO_MAN [CXXFLAGS [LDFLAGS]]
#
# CXXFLAGS and LDFLAGS are the build's own (its sanitizers, say), which a
# host that loads the build's module must share.
set -euo pipefail
build=$1 work=$2 version=$3 cxx=$4 help_to_man=$5 cxxflags=${6:-} ldflags=${7:-}
source_dir=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/staged" >"$work/install.log"
mv "$work/staged" "$work/moved"
prefix=$work/moved

# The moved tool finds its own module and analyses exactly as the build tree.
"$prefix/bin/make-demo-recording" --cycles 1 "$work/demo.wav" >/dev/null
"$build/bin/tessaly-cut" -q "$work/demo.wav" >"$work/build-tree.json"
"$prefix/bin/tessaly-cut" -v "$work/demo.wav" >"$work/installed.json" 2>"$work/installed.log"
cmp "$work/build-tree.json" "$work/installed.json" ||
  fail "installed tessaly-cut gave other results than the build tree"
grep -q '"commercial": \[{' "$work/installed.json" || fail "no commercial break found in the demo"
grep -qF "filter module $prefix/" "$work/installed.log" ||
  fail "installed tessaly-cut did not load the moved module: $(cat "$work/installed.log")"

# The DVR hook, started as DVR software starts it (no environment, so no
# PATH with the prefix in it), finds the tessaly-cut installed beside it.
mkdir -p "$work/Live TV"
cp "$work/demo.wav" "$work/Live TV/The News.wav"
env -i "$prefix/bin/tessaly-dvr-hook" "$work/Live TV/The News.wav" ||
  fail "the installed tessaly-dvr-hook failed"
[[ -s "$work/Live TV/The News.edl" ]] || fail "the installed tessaly-dvr-hook wrote no edit list"
# The commented Pentrio.cfg sample among the examples.
[[ -f $prefix/share/doc/tessaly/examples/Pentrio.cfg ]] || fail "no Pentrio.cfg sample installed"

# One version everywhere.
for tool in tessaly-cut tessaly-regsvr make-demo-recording; do
  first_line=$("$prefix/bin/$tool" --version | head -n 1)
  [[ $first_line == "$tool $version" ]] || fail "$tool --version says '$first_line', not '$tool $version'"
done

# The settings store: the root compiled into the tools follows the prefix
# the build was configured for (/var/lib/tessaly/settings for /usr), and an
# installation below another prefix creates it there.
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
chosen_root=$(sed -n 's/^TESSALY_SETTINGS_ROOT_DEFAULT:PATH=//p' "$build/CMakeCache.txt")
if [[ -n $chosen_root ]]; then
  expected_root=$chosen_root
elif [[ $configured == /usr ]]; then
  expected_root=/var/lib/tessaly/settings
else
  expected_root=$configured/var/lib/tessaly/settings
  [[ -d $prefix/var/lib/tessaly/settings ]] || fail "no settings store in $prefix/var/lib/tessaly"
fi
built_in_root=$("$prefix/bin/tessaly-regsvr" --help | grep -A1 -x 'FILES' | tail -n 1 | sed 's/^ *//')
[[ $built_in_root == "$expected_root" ]] ||
  fail "tessaly-regsvr's settings store is '$built_in_root', not '$expected_root' (prefix $configured)"

# The GStreamer plugin, where it is built, says the same version (not in a
# sanitizer build: gst-inspect-1.0 cannot load an instrumented plugin).
plugin=$(find "$prefix" -name libgsttessaly.so | head -n 1)
if [[ -n $plugin && $cxxflags != *-fsanitize* ]] && command -v gst-inspect-1.0 >/dev/null; then
  gst_version=$(GST_PLUGIN_SYSTEM_PATH_1_0='' GST_PLUGIN_PATH=$(dirname "$plugin") \
    GST_REGISTRY=$work/registry.bin gst-inspect-1.0 tessaly | sed -n 's/^ *Version *//p')
  [[ $gst_version == "$version" ]] || fail "the GStreamer plugin says version '$gst_version'"
  gst_licence=$(GST_PLUGIN_SYSTEM_PATH_1_0='' GST_PLUGIN_PATH=$(dirname "$plugin") \
    GST_REGISTRY=$work/registry.bin gst-inspect-1.0 tessaly | sed -n 's/^ *License *//p')
  [[ $gst_licence == "MIT/X11" ]] || fail "the GStreamer plugin says licence '$gst_licence'"
fi

# Documentation.
for file in share/doc/tessaly/README.md share/doc/tessaly/CHANGELOG.md share/doc/tessaly/LICENSE \
  share/doc/tessaly/copyright share/doc/tessaly/docs/tessaly-cut.md; do
  [[ -s $prefix/$file ]] || fail "$file is not installed"
done
# Man pages: each says what the installed tool's --help says, and man reads
# it without a warning.
for tool in tessaly-cut tessaly-archive tessaly-regsvr make-demo-recording; do
  page=$prefix/share/man/man1/$tool.1.gz
  [[ -s $page ]] || fail "no man page $page"
  "$prefix/bin/$tool" --help | "$help_to_man" "$tool" 1 "tessaly $version" >"$work/$tool.1"
  zcat "$page" | cmp - "$work/$tool.1" || fail "the man page of $tool differs from its --help"
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man page $tool.1 has warnings: $warnings"
  fi
done

# Every installed header compiles on its own, with nothing but the kit's
# include directory.
headers=("$prefix"/include/tessaly/*.h)
((${#headers[@]} >= 3)) || fail "only ${#headers[@]} public headers installed"
for header in "${headers[@]}"; do
  printf '#include <tessaly/%s>\n' "$(basename "$header")" |
    "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$prefix/include" -x c++ - ||
    fail "$(basename "$header") does not compile on its own"
done

# A host application against the kit, through find_package...
cmake -S "$source_dir/host" -B "$work/host-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/host-configure.log" ||
  fail "host configure failed: $(cat "$work/host-configure.log")"
cmake --build "$work/host-build" >"$work/host-build.log" ||
  fail "host build failed: $(cat "$work/host-build.log")"
"$work/host-build/kit_host" >"$work/host.log" || fail "host failed: $(cat "$work/host.log")"
grep -qF "module $prefix/" "$work/host.log" || fail "find_package named another module: $(head -n 1 "$work/host.log")"

# ...and through pkg-config, with nothing but the kit's include path.
pc_dir=$(dirname "$(find "$prefix" -name tessaly.pc)")
export PKG_CONFIG_PATH=$pc_dir
[[ $(pkg-config --modversion tessaly) == "$version" ]] || fail "pkg-config gives another version"
module=$(pkg-config --variable=filtermodule tessaly)
[[ -f $module ]] || fail "pkg-config names a module that is not there: $module"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror $cxxflags $ldflags $(pkg-config --cflags tessaly) \
  -DTESSALY_FILTER_MODULE="\"$module\"" "$source_dir/host/kit_host.cpp" -o "$work/kit_host_pc" -ldl ||
  fail "host build through pkg-config failed"
"$work/kit_host_pc" >"$work/host-pc.log" || fail "pkg-config host failed: $(cat "$work/host-pc.log")"

cat "$work/host.log"
echo "installed kit in $prefix works"
